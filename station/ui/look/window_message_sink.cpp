#include "station/ui/look/window_message_sink.h"

#include <QString>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"

void window_message_sink::show(kind k, const std::string& text, const std::string& caption)
{
    // No owner: these messages belong to no window. A box without a parent is
    // application-modal, the nearest the toolkit comes to system-modal: nothing in the program
    // can be used until the operator has read it.
    const unsigned icon = k == kind::error ? MB_ICONERROR : MB_ICONWARNING;
    message_box::show(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                      MB_OK | icon);
}
