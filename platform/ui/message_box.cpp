/*
 * Turns a style number into buttons and an icon, obtains an answer and returns it as a result
 * code. show tries the responder, then the unattended answer, and only then opens a QMessageBox
 * through modal_run. The list from buttons_for serves both directions, from style to Qt buttons
 * and from the pressed button back to a code. declining_answer picks from the same list for
 * unattended runs and for boxes cancelled from outside.
 */
#include "platform/ui/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/dialog_result.h"
#include "platform/ui/modal_run.h"

namespace {

message_box::responder& current_responder()
{
    static message_box::responder current;
    return current;
}

struct button_choice
{
    QMessageBox::StandardButton button;
    int code;
};

std::vector<button_choice> buttons_for(unsigned style)
{
    // Only the low four bits count: 0x34 gives Yes and No here, and its 0x30 is left to icon_for.
    // An unknown set gets a lone OK, so the list is never empty, which front() in run_real needs.
    switch (style & 0xF) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon icon_for(unsigned style)
{
    // The icon values are numbers, not separate bits (0x30 is 0x10 | 0x20), so the masked value is
    // compared whole.
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// KELVANE_UNATTENDED=1: nobody is there to press a button.
bool unattended()
{
    // Read again for each box that no responder takes. Only the exact value "1" counts; "0" or
    // "true" still shows the box.
    const char* value = std::getenv("KELVANE_UNATTENDED");
    return value && std::strcmp(value, "1") == 0;
}

const char* button_name(int code)
{
    // Covers the four codes declining_answer looks for; another code it could return needs a name
    // here too.
    switch (code) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDNO:
        return "No";
    default:
        return "?";
    }
}

// Cancel where the box has it, else OK; a box with neither gets its declining answer.
int declining_answer(unsigned style)
{
    // The order of this list decides, not the order of the buttons: Yes/No/Cancel gives Cancel
    // although No comes earlier, Yes/No gives No, and Abort/Retry/Ignore gives Abort.
    for (int wanted : {int(IDCANCEL), int(IDOK), int(IDABORT), int(IDNO)}) {
        for (const button_choice& choice : buttons_for(style)) {
            if (choice.code == wanted)
                return wanted;
        }
    }
    // Each set in buttons_for holds one of the four codes, so this is reached only if a set
    // without them is added.
    return 0;
}

int answer_unattended(const message_box_request& request)
{
    const int answer = declining_answer(request.style);
    std::fprintf(stderr, "message box \"%s\": %s [%s]\n", request.caption.toUtf8().constData(),
                 request.text.toUtf8().constData(), button_name(answer));
    std::fflush(stderr);
    return answer;
}

} // namespace

int message_box::show(QWidget* parent, const QString& text, const QString& caption, unsigned style)
{
    message_box_request request{parent, text, caption, style};
    if (current_responder()) {
        responder run = current_responder();
        return run(request);
    }
    if (unattended())
        return answer_unattended(request);
    return run_real(request);
}

void message_box::set_responder(responder replacement)
{
    current_responder() = std::move(replacement);
}

int message_box::run_real(const message_box_request& request)
{
    QMessageBox box(icon_for(request.style), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    std::vector<button_choice> choices = buttons_for(request.style);
    QMessageBox::StandardButtons all;
    for (const button_choice& choice : choices)
        all |= choice.button;
    box.setStandardButtons(all);
    // Ended by a signal: the box's declining answer, as nobody there would give.
    const int declining = declining_answer(request.style);
    // Capturing by reference works because exec returns before these locals go. The click ends the
    // box as if the button had been pressed, so the answer comes through the same lookup as an
    // operator's.
    const auto cancel = [&] {
        for (const button_choice& choice : choices) {
            if (choice.code == declining)
                box.button(choice.button)->click();
        }
    };
    // A box without a parent is read before anything else of the program is used.
    auto pressed = static_cast<QMessageBox::StandardButton>(
        modal_run::exec(box, cancel, modal_run::unowned::blocks_program));
    // QMessageBox returns the standard button, not a result code, so it is looked up in the list
    // the buttons came from.
    for (const button_choice& choice : choices) {
        if (choice.button == pressed)
            return choice.code;
    }
    // The close box: the cancel button where there is one, else the only button.
    for (const button_choice& choice : choices) {
        if (choice.code == IDCANCEL)
            return IDCANCEL;
    }
    return choices.front().code;
}
