// The hidden service dialog that sets the level log's level and file (the process-wide
// file_logger) and keeps both in the registry ("LogLevel", "LogFile"). Opened from the about
// box. GUI thread only.
#pragma once

#include <cstdint>

#include <QString>

#include "station/ui/look/CommonDlg.h"

class QSlider;

class LoggerDlg : public CommonDlg
{
  public:
    static constexpr int template_id = 129;
    // Paths of this many UTF-16 units or more do not fit the level log's setting.
    static constexpr int path_limit = 260;

    explicit LoggerDlg(QWidget* parent = nullptr);

    // The slider runs the other way: its position is 6 minus the level.
    void set_level(std::uint32_t level);
    std::uint32_t get_level() const;
    const QString& path_text() const { return path_text_; }

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_lbutton_up(QPoint global) override;

  private:
    void OnBnClickedOk();
    void OnBnClickedBrowse();
    bool store_path(const QString& path);

    QSlider* level_slider_ = nullptr; // control 1003, child of the dialog
    QString path_text_;
};
