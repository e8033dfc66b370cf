#include "station/ui/monitor/serial_error_box.h"

#include <QString>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"

void serial_error_box::show_error(const std::string& text, const std::string& caption)
{
    // No owner: the camera check belongs to no window. A box without a parent is
    // application-modal, the nearest the toolkit comes to system-modal: nothing in the program
    // can be used until the operator has read it.
    message_box::show(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                      MB_OK | MB_ICONERROR);
}
