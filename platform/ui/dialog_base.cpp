/*
 * Turns clicks on registered buttons, combo box choices, menu entries, Return, Escape and the
 * close box into numeric commands, which route_command hands to a registered handler or to the OK
 * and Cancel defaults. Those defaults reach end_dialog, which stops the timers and finishes the
 * run with a code. run_modal first calls begin, which builds the controls once and initialises
 * them again after each end_dialog, then enters either the responder or the real loop. Messages
 * posted through the registry handle arrive at on_message.
 */
#include "platform/ui/dialog_base.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "platform/ui/dialog_result.h"
#include "platform/ui/modal_run.h"

namespace {

dialog_base::modal_responder& responder()
{
    // One static shared by all dialogs, created on first use, so it does not depend on the order
    // of static initialisation.
    static dialog_base::modal_responder current;
    return current;
}

} // namespace

dialog_base::dialog_base(int template_id, QWidget* parent)
    : QDialog(parent), template_id_(template_id)
{
    // The lambda calls a virtual method, so a message delivered after construction reaches the
    // derived class's override.
    handle_ = window_registry::add(
        [this](std::uint32_t id, std::uint64_t w, std::int64_t l) { on_message(id, w, l); });
}

dialog_base::~dialog_base()
{
    // The registered lambda holds this, so its entry goes before the members and the QDialog base
    // are torn down.
    window_registry::remove(handle_);
}

void dialog_base::set_modal_responder(modal_responder replacement)
{
    responder() = std::move(replacement);
}

bool dialog_base::begin()
{
    // build_controls is virtual and so is called from here: in the constructor a derived class's
    // override would not be reached. The flag is set first, so a nested begin does not build
    // twice.
    if (!built_) {
        built_ = true;
        build_controls();
        attach_menu();
    }
    if (!initialised_) {
        initialised_ = true;
        init_result_ = on_init_dialog();
        // Sized after the initialisation, since texts set there can change the room the layout
        // needs.
        adjustSize();
    }
    return init_result_;
}

int dialog_base::run_modal()
{
    begin();
    if (responder()) {
        // A copy: the responder may open a nested dialog that runs through it again.
        modal_responder run = responder();
        int code = run(*this);
        hide();
        return code;
    }
    // The loop's cancel is reject, so a cancel from outside takes the same path as Escape,
    // including a handler registered for IDCANCEL.
    return modal_run::exec(*this, [this] { reject(); });
}

void dialog_base::end_dialog(int code)
{
    // The timers are stopped but stay in the map; set_timer starts the same objects again in a
    // later run.
    for (auto& [id, timer] : timers_)
        timer->stop();
    initialised_ = false;
    // Calls done directly because accept and reject are overridden to route commands and would
    // lead back here.
    done(code);
}

void dialog_base::route_command(int id)
{
    // A registered handler wins even for IDOK and IDCANCEL, and the dialog then stays open unless
    // that handler ends it. An id with neither handler nor default is ignored.
    auto it = commands_.find(id);
    if (it != commands_.end()) {
        // A copy, so a handler that re-registers commands does not destroy itself mid-call.
        std::function<void()> handler = it->second;
        handler();
    } else if (id == IDOK) {
        on_ok();
    } else if (id == IDCANCEL) {
        on_cancel();
    }
}

void dialog_base::on_command(int id, std::function<void()> handler)
{
    commands_[id] = std::move(handler);
}

void dialog_base::add_control(int id, QWidget* widget)
{
    widget->setObjectName(QString::number(id));
    // Held as a QPointer: once the widget is destroyed, control returns null, setters do nothing
    // and getters give empty or false.
    controls_[id] = widget;
    // Combo boxes use activated, which Qt emits for a user's choice but not for an index set in
    // code, so selecting an entry during initialisation routes no command.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        connect(button, &QAbstractButton::clicked, this, [this, id] { route_command(id); });
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        connect(combo, &QComboBox::activated, this, [this, id] { route_command(id); });
}

void dialog_base::add_ok_cancel_row(QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    add_control(IDOK, ok);
    add_control(IDCANCEL, cancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QWidget* dialog_base::control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second.data();
}

namespace {

// The property that holds a control's text: labels and buttons "text", text editors
// "plainText", group boxes "title".
const char* text_property(const QWidget* widget)
{
    // The first property found wins. A widget with none of them reads as empty text and ignores a
    // new one.
    for (const char* name : {"text", "plainText", "title"}) {
        if (widget->metaObject()->indexOfProperty(name) >= 0)
            return name;
    }
    return nullptr;
}

} // namespace

QString dialog_base::control_text(int id) const
{
    QWidget* widget = control(id);
    const char* property = widget ? text_property(widget) : nullptr;
    return property ? widget->property(property).toString() : QString();
}

void dialog_base::set_control_text(int id, const QString& text)
{
    QWidget* widget = control(id);
    if (const char* property = widget ? text_property(widget) : nullptr)
        widget->setProperty(property, text);
}

bool dialog_base::is_checked(int id) const
{
    auto* button = control_as<QAbstractButton>(id);
    return button && button->isChecked();
}

void dialog_base::set_checked(int id, bool checked)
{
    if (auto* button = control_as<QAbstractButton>(id))
        button->setChecked(checked);
}

void dialog_base::enable_control(int id, bool enabled)
{
    if (QWidget* widget = control(id))
        widget->setEnabled(enabled);
}

std::uint64_t dialog_base::set_timer(std::uint64_t id, unsigned interval_ms)
{
    // A new id gets a null entry here, so its QTimer is made and connected just once. Setting a
    // running id restarts it: 1000 and then 200 leaves one timer ticking every 200 ms.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { on_timer(id); });
    }
    timer->start(static_cast<int>(interval_ms));
    return id;
}

void dialog_base::kill_timer(std::uint64_t id)
{
    auto it = timers_.find(id);
    if (it != timers_.end())
        it->second->stop();
}

bool dialog_base::timer_running(std::uint64_t id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

void dialog_base::fire_timer(std::uint64_t id)
{
    // Does not look at the timer map, so it works for an id never set, and a running timer keeps
    // its schedule.
    on_timer(id);
}

void dialog_base::add_system_menu_entry(int id, const QString& text)
{
    if (!menu_bar_) {
        menu_bar_ = new QMenuBar(this);
        // A glyph rather than a word: the menu title needs no translation.
        menu_ = menu_bar_->addMenu(QStringLiteral("\u2630"));
    }
    QAction* action = menu_->addAction(text);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { route_command(id); });
    attach_menu();
}

void dialog_base::attach_menu()
{
    // The bar and the layout can come in either order: an entry added before begin waits for the
    // call after build_controls, a later one is attached by add_system_menu_entry.
    if (menu_bar_ && layout())
        layout()->setMenuBar(menu_bar_);
}

void dialog_base::run_on_gui(std::function<void()> change)
{
    if (QThread::currentThread() == thread())
        change();
    else
        window_registry::queue_change(handle_, std::move(change));
}

void dialog_base::on_ok()
{
    end_dialog(IDOK);
}

void dialog_base::on_cancel()
{
    end_dialog(IDCANCEL);
}

void dialog_base::on_timer(std::uint64_t) {}

void dialog_base::on_message(std::uint32_t, std::uint64_t, std::int64_t) {}

void dialog_base::on_lbutton_dblclk(QPoint) {}

void dialog_base::on_lbutton_up(QPoint) {}

void dialog_base::accept()
{
    route_command(IDOK);
}

void dialog_base::reject()
{
    // Escape and the close box arrive here, as the cancel command.
    route_command(IDCANCEL);
}

void dialog_base::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button takes Return as its own click, so Return on Cancel cancels; elsewhere
        // it means OK. Returning early keeps QDialog's default button handling from acting on the
        // same key.
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button)
            button->click();
        else
            route_command(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void dialog_base::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        on_lbutton_dblclk(event->globalPosition().toPoint());
    QDialog::mouseDoubleClickEvent(event);
}

void dialog_base::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        on_lbutton_up(event->globalPosition().toPoint());
    QDialog::mouseReleaseEvent(event);
}
