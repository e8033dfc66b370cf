/*
 * Forwards each image operation to the mem_2D_buf that the registry holds for this handle's
 * address, inside one locked call. Queries share the read helper, while fill, resize and copy_from
 * ask for_writing, so that a shared image is separated before it changes.
 */
#include "station/core/images/mem_buf_proxy.h"

mem_buf_proxy::mem_buf_proxy()
{
    image_buffer_registry::call([this](auto& r) { r.add_handle(this); });
}

mem_buf_proxy::mem_buf_proxy(const mem_buf_proxy& other) : _matrix_2D()
{
    image_buffer_registry::call([&](auto& r) { r.share(&other, this); });
}

mem_buf_proxy& mem_buf_proxy::operator=(const mem_buf_proxy& other)
{
    if (this != &other)
        image_buffer_registry::call([&](auto& r) { r.rebind(this, &other); });
    return *this;
}

mem_buf_proxy::~mem_buf_proxy()
{
    image_buffer_registry::call([this](auto& r) { r.remove_handle(this); });
}

template <class R, class F> R mem_buf_proxy::read(R none, F f) const
{
    // The fallback is what the caller gets when the registry has no image for this handle.
    R value = none;
    image_buffer_registry::call([&](auto& r) {
        if (const mem_2D_buf* image = r.for_reading(this))
            value = f(*image);
    });
    return value;
}

bool mem_buf_proxy::valid() const
{
    return read(false, [](const mem_2D_buf& i) { return i.valid(); });
}

std::int64_t mem_buf_proxy::pitch() const
{
    return read(std::int64_t{0}, [](const mem_2D_buf& i) { return i.pitch(); });
}

std::uint8_t* mem_buf_proxy::data() const
{
    return read(static_cast<std::uint8_t*>(nullptr), [](const mem_2D_buf& i) { return i.data(); });
}

std::uint32_t mem_buf_proxy::width() const
{
    return read(0u, [](const mem_2D_buf& i) { return i.width(); });
}

std::uint32_t mem_buf_proxy::height() const
{
    return read(0u, [](const mem_2D_buf& i) { return i.height(); });
}

void mem_buf_proxy::fill(std::uint8_t value)
{
    image_buffer_registry::call([&](auto& r) {
        if (mem_2D_buf* image = r.for_writing(this))
            image->fill(value);
    });
}

bool mem_buf_proxy::resize(size_2D size)
{
    // Stays false if no image is found, the same answer as for failed storage.
    bool resized = false;
    image_buffer_registry::call([&](auto& r) {
        if (mem_2D_buf* image = r.for_writing(this))
            resized = image->resize(size);
    });
    return resized;
}

void mem_buf_proxy::copy_from(const _matrix_2D& other)
{
    if (&other == this)
        return;
    image_buffer_registry::call([&](auto& r) {
        // The other image may be a handle too, whose size and data queries enter the registry
        // again from inside this call; that works only because the lock is re-entrant.
        if (mem_2D_buf* image = r.for_writing(this))
            image->assign(other);
    });
}
