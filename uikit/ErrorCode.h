// The vocabulary of user-facing problems: every error code and level, each a
// text equal to its own name. Codes and levels are compared by text, so every
// unit that includes this header may hold its own copy. Safe on any thread.
#pragma once

constexpr char SDK_MISSING[] = "SDK_MISSING";
constexpr char NO_ENOUGH_DISK_SPACE[] = "NO_ENOUGH_DISK_SPACE";
constexpr char INVALID_IMAGE[] = "INVALID_IMAGE";
constexpr char SDK_PATH_CHANGED[] = "SDK_PATH_CHANGED";
constexpr char NO_ENOUGH_SHARED_MEMORY[] = "NO_ENOUGH_SHARED_MEMORY";
constexpr char GPU_DRIVER_NOT_SUPPORT[] = "GPU_DRIVER_NOT_SUPPORT";
constexpr char EMULATOR_START_ERR[] = "EMULATOR_START_ERR";
constexpr char EMULATOR_INIT_ERR[] = "EMULATOR_INIT_ERR";
// A start of a device whose front end already runs.
constexpr char EMULATOR_ALREADY_RUNNING[] = "EMULATOR_ALREADY_RUNNING";
// No port of the engine's range could be reserved.
constexpr char NO_FREE_PORT[] = "NO_FREE_PORT";
constexpr char HAXM_INSTALL_ERR[] = "HAXM_INSTALL_ERR";
constexpr char VT_NX_NOT_ENABLE[] = "VT_NX_NOT_ENABLE";
constexpr char GVM_INSTALL_ERR[] = "GVM_INSTALL_ERR";
constexpr char COMMAND_ERR[] = "COMMAND_ERR";
constexpr char DEVICE_NOT_EXIST[] = "DEVICE_NOT_EXIST";
constexpr char DRAG_FILE_EMPTY[] = "DRAG_FILE_EMPTY";
constexpr char DRAG_FILE_TOO_LARGE[] = "DRAG_FILE_TOO_LARGE";
constexpr char SELECT_FILES_ERR[] = "SELECT_FILES_ERR";
constexpr char FILE_PATH_ERR[] = "FILE_PATH_ERR";
constexpr char INFO_BUG_REPORT_SAVE[] = "INFO_BUG_REPORT_SAVE";
constexpr char PATH_NOT_WRITABLE[] = "PATH_NOT_WRITABLE";
constexpr char KUP_EXECUTE_FAIL[] = "KUP_EXECUTE_FAIL";
constexpr char VIDEO_CONTROLLER_ERR[] = "VIDEO_CONTROLLER_ERR";
constexpr char NO_ENOUGH_LOG_DISK[] = "NO_ENOUGH_LOG_DISK";
constexpr char KUP_RUN_ABNORMAL[] = "KUP_RUN_ABNORMAL";
constexpr char SAVE_SNAPSHOT_ERROR[] = "SAVE_SNAPSHOT_ERROR";
constexpr char LOAD_SNAPSHOT_ERROR[] = "LOAD_SNAPSHOT_ERROR";
constexpr char ADBKEY_MISSING_ERROR[] = "ADBKEY_MISSING_ERROR";
constexpr char UNSUPPORTED_CPU_ERROR[] = "UNSUPPORTED_CPU_ERROR";
// A screenshot found no folder to go to, or could not be written there.
constexpr char SCREENSHOT_FOLDER_ERR[] = "SCREENSHOT_FOLDER_ERR";
constexpr char SCREENSHOT_SAVE_ERR[] = "SCREENSHOT_SAVE_ERR";

// Levels: the message chain picks its handler by these texts.
constexpr char ERROR[] = "ERROR";
constexpr char WARN[] = "WARN";
constexpr char INFO[] = "INFO";
