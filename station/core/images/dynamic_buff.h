// A byte buffer that owns its storage and reuses it for anything that fits. Reached only through
// the byte-buffer registry (dynamic_buff_proxy), whose lock guards it.
#pragma once

#include <cstdint>
#include <memory>

#include "station/core/images/dyn_buff_base.h"

class dynamic_buff : public dyn_buff_base
{
  public:
    dynamic_buff() = default;
    // Same tag and bytes, in storage of exactly the other's size.
    dynamic_buff(const dynamic_buff& other);
    dynamic_buff& operator=(const dynamic_buff& other);
    ~dynamic_buff() override = default;

    void set_tag(std::uint32_t tag) override { tag_ = tag; }
    bool assign(const void* bytes, std::uint32_t length) override;
    const std::uint8_t* data() const override { return storage_.get(); }
    std::uint32_t tag() const override { return tag_; }
    std::uint32_t size() const override { return size_; }
    std::uint32_t capacity() const { return capacity_; }

  private:
    std::unique_ptr<std::uint8_t[]> storage_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t tag_ = 0;
};
