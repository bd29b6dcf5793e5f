#include "uikit/ErrorInfo.h"

// Rows carry their own literals rather than the code constants: the table must
// not depend on the initialisation order of other units.
const ErrorInfo ErrorInfoTable[kErrorInfoRows] = {
    {"SDK_MISSING", "sdk_missing_cause", "sdk_missing_solution", ""},
    {"NO_ENOUGH_DISK_SPACE", "no_enough_disk_space_cause", "no_enough_disk_space_solution", ""},
    {"INVALID_IMAGE", "invalid_image_cause", "invalid_image_solution", ""},
    {"SDK_PATH_CHANGED", "sdk_path_changed_cause.%1", "sdk_path_changed_solution", ""},
    {"GPU_DRIVER_NOT_SUPPORT", "gpu_driver_not_support_cause", "gpu_driver_not_support_solution",
     ""},
    {"EMULATOR_START_ERR", "", "", "emulator_start_err_info"},
    {"EMULATOR_INIT_ERR", "", "", "emulator_init_err_info"},
    {"HAXM_INSTALL_ERR", "", "", "haxm_install_err_info"},
    {"VT_NX_NOT_ENABLE", "", "", "vt_nx_not_enable_info"},
    {"GVM_INSTALL_ERR", "", "", "gvm_install_err_info"},
    {"COMMAND_ERR", "", "", "command_err_info"},
    {"DEVICE_NOT_EXIST", "", "", "device_not_exist_info"},
    {"DRAG_FILE_EMPTY", "", "", "drag_file_empty_info"},
    {"DRAG_FILE_TOO_LARGE", "", "", "drag_file_too_large_info"},
    {"SELECT_FILES_ERR", "", "", "select_files_err_info"},
    {"FILE_PATH_ERR", "", "", "file_path_err_info"},
    {"INFO_BUG_REPORT_SAVE", "", "", "bug_report_save_info.%1"},
    {"PATH_NOT_WRITABLE", "path_not_writable_cause.%1", "path_not_writable_solution", ""},
    {"KUP_RUN_ABNORMAL", "kup_run_abnormal", "kup_run_abnormal_solution", ""},
    {"KUP_EXECUTE_FAIL", "%1", "", ""},
    {"VIDEO_CONTROLLER_ERR", "", "", "video_controller_fail_info"},
    {"SAVE_SNAPSHOT_ERROR", "snapshot_save_error", "snapshot_save_error_solution", ""},
    {"LOAD_SNAPSHOT_ERROR", "", "", "snapshot_load_error"},
    {"ADBKEY_MISSING_ERROR", "adbkey_missing_error", "adbkey_missing_error_solution", ""},
    {"UNSUPPORTED_CPU_ERROR", "unsupported_cpu_error", "", ""},
    {"SCREENSHOT_FOLDER_ERR", "screenshot_folder_err_cause", "screenshot_save_err_solution", ""},
    {"SCREENSHOT_SAVE_ERR", "screenshot_save_err_cause.%1", "screenshot_save_err_solution", ""},
};
