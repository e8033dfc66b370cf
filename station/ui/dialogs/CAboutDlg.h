// The about box: the program's file version, and, by a double-click on its product name
// (control 1078), the way to the logger dialog. Plain look. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/ui/dialog_base.h"

class CAboutDlg : public dialog_base
{
  public:
    static constexpr int template_id = 100;
    // The four numbers of a file version, most significant first.
    using file_version = std::array<std::uint16_t, 4>;

    // The program's own version.
    CAboutDlg();
    // A version of the caller's; none shows "Unknown".
    explicit CAboutDlg(std::optional<file_version> version);

    const QString& version_text() const { return version_text_; }
    // The version compiled into the program, if any.
    static std::optional<file_version> program_version();

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_lbutton_dblclk(QPoint global) override;

  private:
    QString version_text_ = QStringLiteral("Unknown");
};
