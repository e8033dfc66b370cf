// Loads and saves a display_settings record as the registry values "Offset" and "PPI" of the
// program branch. User-interface thread.
#pragma once

class display_settings;

class offset_ppi_store
{
  public:
    // The record is borrowed; it must outlive every load and save.
    void bind(display_settings* settings) { settings_ = settings; }
    // Any failure (no key, a value missing, a PPI other than 96 or 32) leaves Offset 0 and
    // PPI 96, even where the offset was read.
    void load();
    // Writes both values; failures are silent, nothing is written without the key.
    void save();

  private:
    display_settings* settings_ = nullptr; // not owned
};
