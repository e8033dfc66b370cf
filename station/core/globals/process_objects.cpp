// The program's process-wide objects, in the one order in which they must be built at load
// and, in reverse, destroyed at exit. C++ builds the objects of one file in the order of their
// definitions, so this file is that order: a new service is added at its row and nowhere
// else. Only the program links this file; test binaries declare the objects they test.
//
//  1 image position offset         adjust_image_proxy (own Locker)
//  2 directory mapper              dir_mapper_imp (no lock)
//  3 session log                   locked_global<system_logger_imp>
//  4 camera trigger                locked_global<camera_trigger>
//  5 link binding                  locked_global<comm_controller>
//  6 data-log writer               locked_global<data_log_file>
//  7 byte-buffer registry          locked_global<proxy_registry> of dynamic_buff_proxy
//  8 data folders                  locked_global<file_system_imp>
//  9 latest data-log record        locked_global<isr_impl>
// 10 image-buffer registry         locked_global<proxy_registry> of mem_buf_proxy
// 11 the application object        CKelvaneApp
// 12 image geometry                encoder_settings: constant-initialised in its own library,
//                                  so it needs no row here and is never seen unset
// 13 host thread engine            thread_engine
// 14 host thread context           control_thread
// 15 JPEG converter                img_convertor
// 16 stored-frame registry         stored_frame_registry (locks inside; a sparse set of ids)
//
// The camera trigger does not touch its board here: a second instance of the program must not
// reset the board that the first is using, so it opens the board on first use, after the
// single-instance check. Rows of services not written yet are added at their place.

#include "runtime/thread_engine.h"
#include "station/acquisition/datalog/data_log_file.h"
#include "station/acquisition/datalog/isr_impl.h"
#include "station/acquisition/imagefiles/img_convertor.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/core/folders/dir_mapper_imp.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/geometry/adjust_image_proxy.h"
#include "station/core/globals/locked_global.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/log/system_logger_imp.h"
#include "station/host/binding/comm_controller.h"
#include "station/host/thread/control_thread.h"
#include "station/host/thread/host_link.h"
#include "station/ui/app/CKelvaneApp.h"

namespace {

process_global<adjust_image_proxy> image_offset_global;
process_global<dir_mapper_imp> directory_mapper_global;
locked_global<system_logger_imp> session_log_global;
locked_global<camera_trigger> camera_trigger_global;
comm_controller_global link_binding_global;
locked_global<data_log_file> data_log_writer_global;
byte_buffer_registry byte_buffer_registry_global;
locked_global<file_system_imp> data_folders_global;
locked_global<isr_impl> latest_data_log_record_global;
image_buffer_registry image_buffer_registry_global;
process_global<CKelvaneApp> application_global;
host_engine_global host_thread_engine_global;
host_context_global host_thread_context_global;
process_global<img_convertor> jpeg_converter_global;
process_global<stored_frame_registry> stored_frame_registry_global;

} // namespace
