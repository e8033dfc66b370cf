// The camera-interface and language selector shown before the main window: a choice of GigE
// Vision cameras or the frame grabber, and of the operator language, whose catalogue then
// supplies every text. Both choices are kept in the registry ("gige", "language"). GUI thread.
#pragma once

#include <cstdint>

#include "station/ui/look/FlatDialogBase.h"
#include "station/ui/look/dialog_texts.h"

class QComboBox;
class color_button;

class QuorinSelector : public FlatDialogBase
{
  public:
    static constexpr int template_id = 140;

    // Reads the stored choices (GigE Vision and English when they cannot be read) and loads
    // that language's catalogue.
    explicit QuorinSelector(QWidget* parent = nullptr);
    // Stores both choices, unless the last run was cancelled (the program then ends and
    // keeps the earlier choices). The catalogue stays in use.
    ~QuorinSelector() override;

    void apply_language(bool gige, std::uint32_t code);

    bool is_gige() const { return is_gige_; }
    std::uint32_t language_code() const { return language_code_; }
    std::uint32_t combo_index() const { return combo_index_; }
    const dialog_texts::catalogue_handle& resource_handle() const { return resource_handle_; }
    bool language_changed() const { return language_changed_; }
    void clear_language_changed() { language_changed_ = false; }

    // The combo row of a language code (0, English, for a code not in the table) and the
    // catalogue file of a row.
    static std::uint32_t row_of(std::uint32_t code);
    static const char* catalogue_of(std::uint32_t row);

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_cancel() override;

  private:
    void choose_interface(bool gige);
    void language_selected();
    void load_row(std::uint32_t row);

    bool is_gige_ = false;
    std::uint32_t language_code_ = 2;
    std::uint32_t combo_index_ = 0;
    dialog_texts::catalogue_handle resource_handle_;
    bool language_changed_ = false;
    bool cancelled_ = false;
    color_button* gige_button_ = nullptr;    // control 1087, child of the dialog
    color_button* grabber_button_ = nullptr; // control 1092, child of the dialog
    QComboBox* combo_ = nullptr;             // control 1105, child of the dialog
};
