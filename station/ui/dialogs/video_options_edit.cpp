#include "station/ui/dialogs/video_options_edit.h"

#include <cstdint>

#include "platform/ui/dialog_result.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/ui/dialogs/OptionsDlg.h"

bool edit_video_options(QWidget* parent)
{
    std::uint8_t create = video_settings::create() ? 1 : 0;
    std::uint8_t compress = video_settings::compress() ? 1 : 0;
    const std::uint8_t available = video_settings::compression_available() ? 1 : 0;
    OptionsDlg dialog({&create, &compress, &available, &video_settings::recordings}, parent);
    if (dialog.run_modal() != IDOK)
        return false;
    // The dialog decided at OK whether a recording was in progress; that one decision says
    // whether the copies are the operator's choice, so the settings follow the registry.
    if (dialog.stored()) {
        video_settings::set_create(create != 0);
        video_settings::set_compress(compress != 0);
    }
    return true;
}
