// The options dialog: AVI recording on or off and its compression, kept in the process-wide
// video settings and the registry ("VideoCreate", "VideoCompress"). Plain colours but for its
// red note. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "station/ui/look/CommonDlg.h"

class QCheckBox;
class QLabel;

// Where the video settings the dialog edits live; the recording owns them.
struct video_settings_view
{
    std::uint8_t* create;                      // VideoCreate
    std::uint8_t* compress;                    // VideoCompress
    const std::uint8_t* compression_available; // set when the recording is initialised
    // Recordings in progress, counted now: the host can start one while the dialog is open.
    std::function<std::uint32_t()> recordings;
};

class OptionsDlg : public CommonDlg
{
  public:
    static constexpr int template_id = 138;

    OptionsDlg(video_settings_view settings, QWidget* parent = nullptr);

    const QString& note_text() const { return note_text_; }
    // True once OK has stored the boxes' state; an OK during a recording stores nothing.
    bool stored() const { return stored_; }

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    bool ctl_color(QWidget* control, control_kind kind) override;

  private:
    void update_controls(bool clicked);
    void OnBnClickedOk();
    bool recording() const { return settings_.recordings() > 0; }

    video_settings_view settings_;
    QCheckBox* compress_check_ = nullptr; // control 1076, child of the dialog
    QCheckBox* create_check_ = nullptr;   // control 1075, child of the dialog
    QString note_text_;
    bool stored_ = false;
};
