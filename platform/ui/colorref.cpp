#include "platform/ui/colorref.h"

QColor colorref_to_qcolor(std::uint32_t colorref)
{
    // The top byte is a flag byte of the old colour value, never alpha.
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}
