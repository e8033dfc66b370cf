// The station's flat dialog look: dark grey background, white text, and the owner-drawn
// buttons painted to match. Base of the selector, the monitor and (through CommonDlg) the
// main, logger and options dialogs. GUI thread only.
#pragma once

#include <cstdint>

#include <QBrush>
#include <QFont>

#include "platform/ui/dialog_base.h"

class color_button;

class FlatDialogBase : public dialog_base
{
  public:
    // The kinds of control the colouring tells apart, by the old control-colour codes.
    enum control_kind : int
    {
        kind_message_box = 0,
        kind_edit = 1,
        kind_list_box = 2,
        kind_button = 3,
        kind_dialog = 4,
        kind_scroll_bar = 5,
        kind_static = 6,
        kind_other = 7,
    };

    FlatDialogBase(int template_id, QWidget* parent);

    // Turns the button's flat look off (it draws its edge) without a repaint; backgrounds of
    // all three states become background_color and texts text_color, repainted after the
    // last slot.
    void apply_button_colors(color_button& button);

    std::uint32_t background_color() const { return background_color_; }
    std::uint32_t text_color() const { return text_color_; }
    static control_kind kind_of(const QWidget* widget);
    // Colours the dialog and every control in it again; controls created after the
    // initialisation call it.
    void color_controls();

  protected:
    bool on_init_dialog() override;
    // Colours one control of the given kind; true when the flat colours were applied, false
    // when the control keeps the system's default colours.
    virtual bool ctl_color(QWidget* control, control_kind kind);
    // The system's colours, set explicitly so that the dialog's own do not reach the control.
    static void use_default_colors(QWidget* control);

    void set_button_colors(color_button& button, std::uint32_t background, std::uint32_t text);

  private:
    bool inside_colored_control(const QWidget* widget) const;

    QFont font_;
    QBrush background_brush_;
    std::uint32_t background_color_ = 0x666666;
    std::uint32_t text_color_ = 0xFFFFFF;
};
