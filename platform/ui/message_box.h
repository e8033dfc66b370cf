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
    // Shows the box (window-modal over a parent) and returns the button's code: IDOK,
    // IDCANCEL, IDRETRY, ... Closing the box counts as its cancel or only button.
    static int show(QWidget* parent, const QString& text, const QString& caption, unsigned style);

    using responder = std::function<int(const message_box_request&)>;
    // An empty responder restores the real box.
    static void set_responder(responder replacement);

  private:
    static int run_real(const message_box_request& request);
};
