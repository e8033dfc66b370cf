// Message boxes with the station's styles and result codes, behind a responder that tests
// replace. GUI thread only.
#pragma once

#include <functional>

#include <QString>

class QWidget;

struct message_box_request
{
    QWidget* parent;
    QString text;
    QString caption;
    unsigned style; // message_box_style: buttons in the low four bits, an icon above
};

class message_box
{
  public:
    // Shows the box (window-modal over a parent, application-modal without one) and returns
    // the button's code: IDOK, IDCANCEL, IDRETRY, ... Closing the box counts as its cancel or
    // only button; a box ended by modal_run::cancel_innermost gives the answer an unattended
    // box gives. With
    // KELVANE_UNATTENDED=1 in the environment no box is shown: the answer is Cancel where the
    // box has it, else OK (Abort or No for the boxes with neither), and the caption, text and
    // answer go to standard error as one line. A responder comes first either way.
    static int show(QWidget* parent, const QString& text, const QString& caption, unsigned style);

    using responder = std::function<int(const message_box_request&)>;
    // An empty responder restores the real box.
    static void set_responder(responder replacement);

  private:
    static int run_real(const message_box_request& request);
};
