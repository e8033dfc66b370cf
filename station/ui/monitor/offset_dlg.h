// The offset entry: a change of the data log's position offset in feet, inches and sixteenths
// with a sign, over the current offset shown as text. Plain look. GUI thread only.
#pragma once

#include <cstdint>

#include "platform/ui/dialog_base.h"

class offset_dlg : public dialog_base
{
  public:
    static constexpr int template_id = 132;

    explicit offset_dlg(QWidget* parent = nullptr);

    void set_current(std::int32_t current) { current_ = current; }

    std::uint32_t feet() const { return feet_; }
    std::uint32_t inches() const { return inches_; }
    std::uint32_t sixteenths() const { return sixteenths_; }
    // 0: plus, 1: minus.
    int sign() const { return sign_; }
    // The signed change the entry makes, in position units (1/16 inch).
    std::int64_t delta() const;

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_ok() override;

  private:
    // Reads one entry field within its range; false (with the standard message) otherwise.
    bool take_field(int id, std::uint32_t low, std::uint32_t high, std::uint32_t& out);

    std::int32_t current_ = 0;
    std::uint32_t feet_ = 0;
    std::uint32_t inches_ = 0;
    std::uint32_t sixteenths_ = 0;
    int sign_ = 0;
};
