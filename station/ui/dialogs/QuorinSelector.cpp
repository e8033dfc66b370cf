/*
 * Offers two interface buttons and a language list, and holds the choice in members until the
 * object is destroyed. The constructor loads a catalogue first, so that on_init_dialog can take
 * its texts from it. Pressing a button or picking a language ends the run with IDOK; the caller
 * tells them apart by language_changed(), which stays set until it is cleared, and can run the
 * same object again. The destructor then writes the choices to the registry, so its timing decides
 * when they are stored.
 */
#include "station/ui/dialogs/QuorinSelector.h"

#include <array>
#include <cstring>
#include <string_view>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry/registry_store.h"
#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"
#include "station/core/registry/registry.h"

namespace {

constexpr int gige_id = 1087;
constexpr int grabber_id = 1092;
constexpr int combo_id = 1105;
constexpr int combo_label_id = 1106;

// One row of the language list: the code kept in the registry, the catalogue file and the string
// id of the name shown.
struct language
{
    std::uint32_t code;
    const char* catalogue;
    std::uint32_t text_id;
};

// The order is the order of the combo rows, so an entry's index, its row and combo_index_ are the
// same number. Row 0 is also the fallback for an unknown code or row.
constexpr std::array<language, 5> languages{{
    {2, "Kelvane-en-us.json", 134},
    {12, "Kelvane-de-de.json", 135},
    {9, "Kelvane-es-es.json", 136},
    {11, "Kelvane-pt-br.json", 137},
    {1, "Kelvane-zh-cn.json", 138},
}};

} // namespace

QuorinSelector::QuorinSelector(QWidget* parent) : FlatDialogBase(template_id, parent)
{
    std::uint32_t code = 0;
    std::uint32_t gige = 0;
    // Both values have to be read; if one is missing, the other is ignored too.
    if (registry_get_program_4_bytes(u"language", code) &&
        registry_get_program_4_bytes(u"gige", gige))
        apply_language(gige != 0, code);
    else
        apply_language(true, 2);
}

QuorinSelector::~QuorinSelector()
{
    if (cancelled_)
        return;
    registry_value code;
    code.type = registry_type::dword;
    code.data.resize(4);
    std::memcpy(code.data.data(), &language_code_, 4);
    registry_value gige;
    gige.type = registry_type::binary;
    gige.data = {static_cast<std::uint8_t>(is_gige_ ? 1 : 0)};
    // set never creates the key: without the branch nothing is written.
    if (registry_store::set(program_branch, u"language", code) == registry_store::status::ok)
        registry_store::set(program_branch, u"gige", gige);
}

std::uint32_t QuorinSelector::row_of(std::uint32_t code)
{
    for (std::uint32_t row = 0; row < languages.size(); ++row) {
        if (languages[row].code == code)
            return row;
    }
    return 0;
}

const char* QuorinSelector::catalogue_of(std::uint32_t row)
{
    return languages[row < languages.size() ? row : 0].catalogue;
}

void QuorinSelector::apply_language(bool gige, std::uint32_t code)
{
    is_gige_ = gige;
    // The code is kept as given while the row is looked up: 9 gives row 2, the Spanish catalogue,
    // and an unknown code gives row 0.
    language_code_ = code;
    combo_index_ = row_of(code);
    load_row(combo_index_);
}

void QuorinSelector::load_row(std::uint32_t row)
{
    resource_handle_ = dialog_texts::load_catalogue(catalogue_of(row));
    dialog_texts::use_catalogue(resource_handle_);
}

void QuorinSelector::build_controls()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    gige_button_ = new color_button(this);
    grabber_button_ = new color_button(this);
    gige_button_->setMinimumHeight(48);
    grabber_button_->setMinimumHeight(48);
    buttons->addWidget(gige_button_);
    buttons->addWidget(grabber_button_);
    layout->addLayout(buttons);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(this);
    combo_ = new QComboBox(this);
    row->addWidget(label);
    row->addWidget(combo_, 1);
    layout->addLayout(row);
    auto* cancel = new QPushButton(this);
    add_control(IDCANCEL, cancel);
    auto* cancel_row = new QHBoxLayout;
    cancel_row->addStretch(1);
    cancel_row->addWidget(cancel);
    layout->addLayout(cancel_row);
    add_control(gige_id, gige_button_);
    add_control(grabber_id, grabber_button_);
    add_control(combo_id, combo_);
    add_control(combo_label_id, label);
    on_command(gige_id, [this] { choose_interface(true); });
    on_command(grabber_id, [this] { choose_interface(false); });
    on_command(combo_id, [this] { language_selected(); });
}

bool QuorinSelector::on_init_dialog()
{
    FlatDialogBase::on_init_dialog();
    // Cleared at each run because the same object can be shown again; a cancel from an earlier run
    // must not keep the destructor from storing.
    cancelled_ = false;
    // Texts are set at every run: a language change shows the dialog again in the new one.
    setWindowTitle(dialog_texts::title(template_id));
    gige_button_->setText(dialog_texts::control(template_id, gige_id));
    grabber_button_->setText(dialog_texts::control(template_id, grabber_id));
    set_control_text(combo_label_id, dialog_texts::control(template_id, combo_label_id));
    set_control_text(IDCANCEL, dialog_texts::control(template_id, IDCANCEL));
    apply_button_colors(*grabber_button_);
    apply_button_colors(*gige_button_);
    // Emptied before filling, or a second run would list the languages twice.
    combo_->clear();
    for (const language& entry : languages)
        combo_->addItem(dialog_texts::string(entry.text_id));
    combo_->setCurrentIndex(static_cast<int>(combo_index_));
    return true;
}

void QuorinSelector::choose_interface(bool gige)
{
    is_gige_ = gige;
    end_dialog(IDOK);
}

void QuorinSelector::language_selected()
{
    int row = combo_->currentIndex();
    // currentIndex() is -1 when no row is selected, and the cast below would turn that into a huge
    // row number.
    if (row < 0)
        return;
    combo_index_ = static_cast<std::uint32_t>(row);
    if (combo_index_ >= languages.size())
        return;
    language_code_ = languages[combo_index_].code;
    // Loaded before the run ends, so the next run's on_init_dialog already reads the new language.
    load_row(combo_index_);
    language_changed_ = true;
    end_dialog(IDOK);
}

void QuorinSelector::on_cancel()
{
    cancelled_ = true;
    FlatDialogBase::on_cancel();
}
