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
    const std::uint32_t recordings = video_settings::recordings();
    OptionsDlg dialog({&create, &compress, &available, &recordings}, parent);
    if (dialog.run_modal() != IDOK)
        return false;
    // While a recording ran the dialog left the copies as they were: nothing changes then.
    if (recordings == 0) {
        video_settings::set_create(create != 0);
        video_settings::set_compress(compress != 0);
    }
    return true;
}
