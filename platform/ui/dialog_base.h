// A dialog whose controls are found by numeric id, whose commands are routed by id, with
// timers, posted messages and a modal run that returns the station's result codes.
// GUI thread only, except run_on_gui and the posting through handle().
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QDialog>
#include <QPointer>

#include "platform/ui/window_registry.h"

class QBoxLayout;
class QMenu;
class QMenuBar;
class QTimer;

class dialog_base : public QDialog
{
  public:
    dialog_base(int template_id, QWidget* parent);
    ~dialog_base() override;
    dialog_base(const dialog_base&) = delete;
    dialog_base& operator=(const dialog_base&) = delete;

    int template_id() const { return template_id_; }
    // The handle other threads post to; valid until the dialog is destroyed.
    window_handle handle() const { return handle_; }

    // Builds the controls once and runs the initialisation once per run (again after the
    // dialog has ended, as a window made anew would), without showing the window; returns
    // what the initialisation returned. run_modal calls it first.
    bool begin();
    // Window-modal over a parent; without one it blocks no other top-level window (the rail
    // window stays usable beside the main dialog). Returns the code given to end_dialog
    // (IDOK, IDCANCEL, ...). A signal's close ends it as its Cancel (modal_run).
    int run_modal();
    // Tests replace the modal loop: the responder gets the initialised dialog and returns the
    // code run_modal gives back. An empty responder restores the real loop.
    using modal_responder = std::function<int(dialog_base&)>;
    static void set_modal_responder(modal_responder responder);

    void end_dialog(int code);
    // What a click on control id (or its menu entry) does; IDOK and IDCANCEL fall back to
    // on_ok and on_cancel when nothing else is registered.
    void route_command(int id);

    // Registers a control under its id; buttons and combo boxes route their clicks and
    // selection changes as commands of that id. The caller places the widget.
    void add_control(int id, QWidget* widget);
    QWidget* control(int id) const;
    template <class T> T* control_as(int id) const { return dynamic_cast<T*>(control(id)); }
    QString control_text(int id) const;
    void set_control_text(int id, const QString& text);
    bool is_checked(int id) const;
    void set_checked(int id, bool checked);
    void enable_control(int id, bool enabled);

    // The timer's id is returned, as the station's callers expect.
    std::uint64_t set_timer(std::uint64_t id, unsigned interval_ms);
    void kill_timer(std::uint64_t id);
    bool timer_running(std::uint64_t id) const;
    // Delivers one tick of timer id now, as if it had elapsed.
    void fire_timer(std::uint64_t id);

    // The entries of the window's system menu, shown as a menu bar of the dialog.
    void add_system_menu_entry(int id, const QString& text);
    QMenuBar* system_menu() const { return menu_bar_; }

    // Any thread: runs the change on the GUI thread, at once when called there, otherwise
    // queued without waiting, in turn with the posted messages; dropped if the dialog is
    // destroyed first.
    void run_on_gui(std::function<void()> change);

  protected:
    // Creates the controls and their layout; called once by begin.
    virtual void build_controls() {}
    virtual bool on_init_dialog() { return true; }
    virtual void on_ok();
    virtual void on_cancel();
    virtual void on_timer(std::uint64_t id);
    virtual void on_message(std::uint32_t id, std::uint64_t wparam, std::int64_t lparam);
    // Mouse positions in global (screen) coordinates.
    virtual void on_lbutton_dblclk(QPoint global);
    virtual void on_lbutton_up(QPoint global);
    void on_command(int id, std::function<void()> handler);
    // OK and Cancel, registered as IDOK and IDCANCEL, in a row of their own at the right end,
    // added below what layout holds so far.
    void add_ok_cancel_row(QBoxLayout* layout);

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void attach_menu();

    int template_id_;
    window_handle handle_ = 0;
    bool built_ = false;
    bool initialised_ = false;
    bool init_result_ = false;
    std::map<int, QPointer<QWidget>> controls_;
    std::map<int, std::function<void()>> commands_;
    std::map<std::uint64_t, QTimer*> timers_;
    QMenuBar* menu_bar_ = nullptr;
    QMenu* menu_ = nullptr;
};
