// The error vocabulary: every row of the table with its keys, lookups that
// must find nothing, and the code constants other subsystems raise.
#include <QTest>

#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/ErrorInfo.h"

// Checks the error table from two sides: by code through the single ErrorHandler instance, and by
// position in ErrorInfoTable. Each data slot lists the expectations and its partner compares one
// row at a time. A third pair of slots leaves the table aside and compares each code constant with
// its own spelling. The lookups return records that the tests may alter, so no row depends on an
// earlier one.
class TestErrorTable : public QObject {
    Q_OBJECT

private slots:
    void everyRowIsFound_data();
    void everyRowIsFound();
    void unknownCodesFindNothing_data();
    void unknownCodesFindNothing();
    void constantsAreTheirNames_data();
    void constantsAreTheirNames();
};

void TestErrorTable::everyRowIsFound_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("solution");
    QTest::addColumn<QString>("info");
    // The order matters here, because a row's index is also its expected index in ErrorInfoTable;
    // a new code goes in at the same place in both. A trailing .%1 belongs to the key and is
    // compared as plain text, since nothing is filled in at this level.
    const struct {
        const char* code;
        const char* cause;
        const char* solution;
        const char* info;
    } rows[] = {
        {SDK_MISSING, "sdk_missing_cause", "sdk_missing_solution", ""},
        {NO_ENOUGH_DISK_SPACE, "no_enough_disk_space_cause", "no_enough_disk_space_solution", ""},
        {INVALID_IMAGE, "invalid_image_cause", "invalid_image_solution", ""},
        {SDK_PATH_CHANGED, "sdk_path_changed_cause.%1", "sdk_path_changed_solution", ""},
        {GPU_DRIVER_NOT_SUPPORT, "gpu_driver_not_support_cause", "gpu_driver_not_support_solution",
         ""},
        {EMULATOR_START_ERR, "", "", "emulator_start_err_info"},
        {EMULATOR_INIT_ERR, "", "", "emulator_init_err_info"},
        {HAXM_INSTALL_ERR, "", "", "haxm_install_err_info"},
        {VT_NX_NOT_ENABLE, "", "", "vt_nx_not_enable_info"},
        {GVM_INSTALL_ERR, "", "", "gvm_install_err_info"},
        {COMMAND_ERR, "", "", "command_err_info"},
        {DEVICE_NOT_EXIST, "", "", "device_not_exist_info"},
        {DRAG_FILE_EMPTY, "", "", "drag_file_empty_info"},
        {DRAG_FILE_TOO_LARGE, "", "", "drag_file_too_large_info"},
        {SELECT_FILES_ERR, "", "", "select_files_err_info"},
        {FILE_PATH_ERR, "", "", "file_path_err_info"},
        {INFO_BUG_REPORT_SAVE, "", "", "bug_report_save_info.%1"},
        {PATH_NOT_WRITABLE, "path_not_writable_cause.%1", "path_not_writable_solution", ""},
        {KUP_RUN_ABNORMAL, "kup_run_abnormal", "kup_run_abnormal_solution", ""},
        {KUP_EXECUTE_FAIL, "%1", "", ""},
        {VIDEO_CONTROLLER_ERR, "", "", "video_controller_fail_info"},
        {SAVE_SNAPSHOT_ERROR, "snapshot_save_error", "snapshot_save_error_solution", ""},
        {LOAD_SNAPSHOT_ERROR, "", "", "snapshot_load_error"},
        {ADBKEY_MISSING_ERROR, "adbkey_missing_error", "adbkey_missing_error_solution", ""},
        {UNSUPPORTED_CPU_ERROR, "unsupported_cpu_error", "", ""},
        {SCREENSHOT_FOLDER_ERR, "screenshot_folder_err_cause", "screenshot_save_err_solution", ""},
        {SCREENSHOT_SAVE_ERR, "screenshot_save_err_cause.%1", "screenshot_save_err_solution", ""},
        {EMULATOR_ALREADY_RUNNING, "emulator_already_running_cause.%1", "", ""},
        {NO_FREE_PORT, "no_free_port_cause.%1", "no_free_port_solution", ""},
    };
    // Stops the build when a row is added to or removed from only one of the two lists, and keeps
    // the index used on ErrorInfoTable within its bounds.
    static_assert(sizeof(rows) / sizeof(rows[0]) == kErrorInfoRows, "one expectation per row");
    int row = 0;
    for (const auto& r : rows) {
        // Counts from 0 to match the array index, and names the row after its code so that a
        // failure points to the entry.
        QTest::newRow(r.code) << row++ << QString(r.code) << QString(r.cause) << QString(r.solution)
                              << QString(r.info);
    }
}

void TestErrorTable::everyRowIsFound()
{
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, cause);
    QFETCH(QString, solution);
    QFETCH(QString, info);

    // Not const, because the record is altered below to show that the table does not change with
    // it.
    ErrorInfo found = ErrorHandler::GetInstance()->FindErrorInfo(code);
    QCOMPARE(found.code, code);
    QCOMPARE(found.cause, cause);
    QCOMPARE(found.solution, solution);
    QCOMPARE(found.info, info);
    // The table keeps its order: KUP_RUN_ABNORMAL before KUP_EXECUTE_FAIL.
    QCOMPARE(ErrorInfoTable[row].code, code);

    // The record is the caller's copy: changing it leaves the row as it was.
    found.cause = QStringLiteral("changed");
    // The key is cleared as well as the cause: if this reached the table, the next lookup by the
    // same code could no longer match this row.
    found.code.clear();
    const ErrorInfo again = ErrorHandler::GetInstance()->FindErrorInfo(code);
    QCOMPARE(again.code, code);
    QCOMPARE(again.cause, cause);
}

void TestErrorTable::unknownCodesFindNothing_data()
{
    // The first rows show that matching is exact: case counts and blanks are not trimmed. The two
    // constants after them are real codes that have no row in the table, and the last is a message
    // level passed where a code belongs.
    QTest::addColumn<QString>("code");
    QTest::newRow("lower case") << QStringLiteral("sdk_missing");
    QTest::newRow("blank before") << QStringLiteral(" SDK_MISSING");
    QTest::newRow("blank after") << QStringLiteral("SDK_MISSING ");
    QTest::newRow("empty") << QString();
    QTest::newRow("no row: log disk") << QString(NO_ENOUGH_LOG_DISK);
    QTest::newRow("no row: shared memory") << QString(NO_ENOUGH_SHARED_MEMORY);
    QTest::newRow("a level") << QString(ERROR);
}

void TestErrorTable::unknownCodesFindNothing()
{
    QFETCH(QString, code);
    const ErrorInfo found = ErrorHandler::GetInstance()->FindErrorInfo(code);
    // A miss is reported by a record whose fields are all empty, not by a pointer or an exception,
    // so callers can recognise it by the empty code.
    QVERIFY(found.code.isEmpty());
    QVERIFY(found.cause.isEmpty());
    QVERIFY(found.solution.isEmpty());
    QVERIFY(found.info.isEmpty());
}

void TestErrorTable::constantsAreTheirNames_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
// One row per constant, many to a line: the table reads as the list it checks.
// clang-format off
#define ROW(constant) QTest::newRow(#constant) << QString(constant) << QStringLiteral(#constant);
    // The # operator takes its argument unexpanded, so the second column is the name as typed
    // here, while the first is the constant's value. The macro ends in a semicolon, which is why
    // the calls stand side by side with no separators.
    ROW(SDK_MISSING) ROW(NO_ENOUGH_DISK_SPACE) ROW(INVALID_IMAGE) ROW(SDK_PATH_CHANGED)
    ROW(NO_ENOUGH_SHARED_MEMORY) ROW(GPU_DRIVER_NOT_SUPPORT) ROW(EMULATOR_START_ERR)
    ROW(EMULATOR_INIT_ERR) ROW(HAXM_INSTALL_ERR) ROW(VT_NX_NOT_ENABLE) ROW(GVM_INSTALL_ERR)
    ROW(COMMAND_ERR) ROW(DEVICE_NOT_EXIST) ROW(DRAG_FILE_EMPTY) ROW(DRAG_FILE_TOO_LARGE)
    ROW(SELECT_FILES_ERR) ROW(FILE_PATH_ERR) ROW(INFO_BUG_REPORT_SAVE) ROW(PATH_NOT_WRITABLE)
    ROW(KUP_EXECUTE_FAIL) ROW(VIDEO_CONTROLLER_ERR) ROW(NO_ENOUGH_LOG_DISK) ROW(KUP_RUN_ABNORMAL)
    ROW(SAVE_SNAPSHOT_ERROR) ROW(LOAD_SNAPSHOT_ERROR) ROW(ADBKEY_MISSING_ERROR)
    ROW(UNSUPPORTED_CPU_ERROR) ROW(SCREENSHOT_FOLDER_ERR) ROW(SCREENSHOT_SAVE_ERR)
    ROW(EMULATOR_ALREADY_RUNNING) ROW(NO_FREE_PORT) ROW(ERROR)
    ROW(WARN) ROW(INFO)
#undef ROW
    // clang-format on
}

void TestErrorTable::constantsAreTheirNames()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    // Other code can rely on the text of a code being its name. A constant given another's text by
    // copying would fail here under its own row name.
    QCOMPARE(value, name);
}

// The guiless main creates only a core application, which is enough for string lookups and lets
// the test run where there is no display.
QTEST_GUILESS_MAIN(TestErrorTable)
#include "tst_errortable.moc"
