// Where the image buffers send the one operator message they give: pixel storage that could not
// be obtained. The window layer installs a sink that shows it as an error box, system-modal and
// without owner window; any thread whose resize fails may call it.
#pragma once

class image_message_sink
{
  public:
    // String numbers of the message text and of the box caption.
    static constexpr unsigned storage_failed_text = 142;
    static constexpr unsigned storage_failed_caption = 121;

    virtual ~image_message_sink() = default;
    virtual void show_error(unsigned text_id, unsigned caption_id) = 0;

    // The sink is borrowed: it must outlive its installation; nullptr removes it.
    static void install(image_message_sink* sink);
    // Without a sink the message goes to standard error.
    static void storage_failed();
};
