<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FormatUtils</name>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message>
        <source>file-size.bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>file-size.KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>file-size.MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>file-size.GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>file-size.TB</source>
        <translation>TB</translation>
    </message>
</context>
<context>
    <name>ErrorHandler</name>
    <message>
        <source>sdk_missing_cause</source>
        <translation>The OrvaneOS SDK could not be found on this computer.</translation>
    </message>
    <message>
        <source>sdk_missing_solution</source>
        <translation>Install the OrvaneOS SDK, or set its folder again in the device manager, then start the device again.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_cause</source>
        <translation>There is not enough free disk space for the virtual device.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_solution</source>
        <translation>Free some space on the drive that holds the device folder, then try again.</translation>
    </message>
    <message>
        <source>invalid_image_cause</source>
        <translation>The system image of this device is missing or damaged.</translation>
    </message>
    <message>
        <source>invalid_image_solution</source>
        <translation>Download the system image again in the SDK manager, or create the device anew.</translation>
    </message>
    <message>
        <source>sdk_path_changed_cause.%1</source>
        <translation>The SDK folder of this device has changed: %1</translation>
    </message>
    <message>
        <source>sdk_path_changed_solution</source>
        <translation>Create the device again with the current SDK, or move the SDK back to its former folder.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_cause</source>
        <translation>The graphics driver of this computer does not support the emulator's display.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_solution</source>
        <translation>Update the graphics driver to a recent version, then start the device again.</translation>
    </message>
    <message>
        <source>emulator_start_err_info</source>
        <translation>The emulator could not be started. The device log has the details.</translation>
    </message>
    <message>
        <source>emulator_init_err_info</source>
        <translation>The emulator could not connect to the virtual device. Close it and start the device again.</translation>
    </message>
    <message>
        <source>haxm_install_err_info</source>
        <translation>The HAXM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>vt_nx_not_enable_info</source>
        <translation>Hardware virtualization (VT-x) or the NX feature is switched off. Switch both on in the BIOS or UEFI settings of this computer.</translation>
    </message>
    <message>
        <source>gvm_install_err_info</source>
        <translation>The GVM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>command_err_info</source>
        <translation>The emulator was started with invalid options. Start the device from the device manager.</translation>
    </message>
    <message>
        <source>device_not_exist_info</source>
        <translation>The virtual device does not exist or its files are incomplete. Create the device again in the device manager.</translation>
    </message>
    <message>
        <source>drag_file_empty_info</source>
        <translation>Nothing to transfer: drop app packages or files onto the device screen.</translation>
    </message>
    <message>
        <source>drag_file_too_large_info</source>
        <translation>A dropped file is larger than 3 GB and cannot be copied to the device.</translation>
    </message>
    <message>
        <source>select_files_err_info</source>
        <translation>App packages and other files cannot be dropped together. Drop them one kind at a time.</translation>
    </message>
    <message>
        <source>file_path_err_info</source>
        <translation>The file could not be installed or copied to the device. Check the file and try again.</translation>
    </message>
    <message>
        <source>bug_report_save_info.%1</source>
        <translation>The bug report has been saved to %1</translation>
    </message>
    <message>
        <source>path_not_writable_cause.%1</source>
        <translation>The folder cannot be written to: %1</translation>
    </message>
    <message>
        <source>path_not_writable_solution</source>
        <translation>Choose a folder that you are allowed to write to.</translation>
    </message>
    <message>
        <source>kup_run_abnormal</source>
        <translation>The device connector could not reach the device.</translation>
    </message>
    <message>
        <source>kup_run_abnormal_solution</source>
        <translation>Wait until the device has started completely and try again, or restart the emulator.</translation>
    </message>
    <message>
        <source>video_controller_fail_info</source>
        <translation>This computer has more than one video controller, and the emulator may not display correctly. Let the emulator use the dedicated graphics card.</translation>
    </message>
    <message>
        <source>snapshot_save_error</source>
        <translation>The snapshot of the device could not be saved.</translation>
    </message>
    <message>
        <source>snapshot_save_error_solution</source>
        <translation>Check the free disk space of the device folder, then close the device again.</translation>
    </message>
    <message>
        <source>snapshot_load_error</source>
        <translation>The snapshot could not be loaded; the device started afresh.</translation>
    </message>
    <message>
        <source>adbkey_missing_error</source>
        <translation>The key of the device connector is missing.</translation>
    </message>
    <message>
        <source>adbkey_missing_error_solution</source>
        <translation>Reinstall the SDK platform tools so that the key is created again, then start the device again.</translation>
    </message>
    <message>
        <source>unsupported_cpu_error</source>
        <translation>The processor of this computer is not supported by the emulator.</translation>
    </message>
    <message>
        <source>screenshot_folder_err_cause</source>
        <translation>There is no folder to save the screenshot in: no usable screenshot folder is set and there is no desktop folder.</translation>
    </message>
    <message>
        <source>screenshot_save_err_cause.%1</source>
        <translation>The screenshot could not be saved in %1.</translation>
    </message>
    <message>
        <source>screenshot_save_err_solution</source>
        <translation>Choose a folder that you can write to and that has free space under Settings &gt; General &gt; Screenshot save location, then take the screenshot again.</translation>
    </message>
    <message>
        <source>emulator_already_running_cause.%1</source>
        <translation>The device %1 is already running in another emulator. Use its window, or stop it before you start it again.</translation>
    </message>
    <message>
        <source>no_free_port_cause.%1</source>
        <translation>No free port was found for the emulator&apos;s control service (ports %1).</translation>
    </message>
    <message>
        <source>no_free_port_solution</source>
        <translation>Close the programs or emulators that use these ports, then start the device again.</translation>
    </message>
</context>
<context>
    <name>WarnHandler</name>
    <message>
        <source>sdk_missing_cause</source>
        <translation>The OrvaneOS SDK could not be found on this computer.</translation>
    </message>
    <message>
        <source>sdk_missing_solution</source>
        <translation>Install the OrvaneOS SDK, or set its folder again in the device manager, then start the device again.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_cause</source>
        <translation>There is not enough free disk space for the virtual device.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_solution</source>
        <translation>Free some space on the drive that holds the device folder, then try again.</translation>
    </message>
    <message>
        <source>invalid_image_cause</source>
        <translation>The system image of this device is missing or damaged.</translation>
    </message>
    <message>
        <source>invalid_image_solution</source>
        <translation>Download the system image again in the SDK manager, or create the device anew.</translation>
    </message>
    <message>
        <source>sdk_path_changed_cause.%1</source>
        <translation>The SDK folder of this device has changed: %1</translation>
    </message>
    <message>
        <source>sdk_path_changed_solution</source>
        <translation>Create the device again with the current SDK, or move the SDK back to its former folder.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_cause</source>
        <translation>The graphics driver of this computer does not support the emulator's display.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_solution</source>
        <translation>Update the graphics driver to a recent version, then start the device again.</translation>
    </message>
    <message>
        <source>emulator_start_err_info</source>
        <translation>The emulator could not be started. The device log has the details.</translation>
    </message>
    <message>
        <source>emulator_init_err_info</source>
        <translation>The emulator could not connect to the virtual device. Close it and start the device again.</translation>
    </message>
    <message>
        <source>haxm_install_err_info</source>
        <translation>The HAXM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>vt_nx_not_enable_info</source>
        <translation>Hardware virtualization (VT-x) or the NX feature is switched off. Switch both on in the BIOS or UEFI settings of this computer.</translation>
    </message>
    <message>
        <source>gvm_install_err_info</source>
        <translation>The GVM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>command_err_info</source>
        <translation>The emulator was started with invalid options. Start the device from the device manager.</translation>
    </message>
    <message>
        <source>device_not_exist_info</source>
        <translation>The virtual device does not exist or its files are incomplete. Create the device again in the device manager.</translation>
    </message>
    <message>
        <source>drag_file_empty_info</source>
        <translation>Nothing to transfer: drop app packages or files onto the device screen.</translation>
    </message>
    <message>
        <source>drag_file_too_large_info</source>
        <translation>A dropped file is larger than 3 GB and cannot be copied to the device.</translation>
    </message>
    <message>
        <source>select_files_err_info</source>
        <translation>App packages and other files cannot be dropped together. Drop them one kind at a time.</translation>
    </message>
    <message>
        <source>file_path_err_info</source>
        <translation>The file could not be installed or copied to the device. Check the file and try again.</translation>
    </message>
    <message>
        <source>bug_report_save_info.%1</source>
        <translation>The bug report has been saved to %1</translation>
    </message>
    <message>
        <source>path_not_writable_cause.%1</source>
        <translation>The folder cannot be written to: %1</translation>
    </message>
    <message>
        <source>path_not_writable_solution</source>
        <translation>Choose a folder that you are allowed to write to.</translation>
    </message>
    <message>
        <source>kup_run_abnormal</source>
        <translation>The device connector could not reach the device.</translation>
    </message>
    <message>
        <source>kup_run_abnormal_solution</source>
        <translation>Wait until the device has started completely and try again, or restart the emulator.</translation>
    </message>
    <message>
        <source>video_controller_fail_info</source>
        <translation>This computer has more than one video controller, and the emulator may not display correctly. Let the emulator use the dedicated graphics card.</translation>
    </message>
    <message>
        <source>snapshot_save_error</source>
        <translation>The snapshot of the device could not be saved.</translation>
    </message>
    <message>
        <source>snapshot_save_error_solution</source>
        <translation>Check the free disk space of the device folder, then close the device again.</translation>
    </message>
    <message>
        <source>snapshot_load_error</source>
        <translation>The snapshot could not be loaded; the device started afresh.</translation>
    </message>
    <message>
        <source>adbkey_missing_error</source>
        <translation>The key of the device connector is missing.</translation>
    </message>
    <message>
        <source>adbkey_missing_error_solution</source>
        <translation>Reinstall the SDK platform tools so that the key is created again, then start the device again.</translation>
    </message>
    <message>
        <source>unsupported_cpu_error</source>
        <translation>The processor of this computer is not supported by the emulator.</translation>
    </message>
    <message>
        <source>screenshot_folder_err_cause</source>
        <translation>There is no folder to save the screenshot in: no usable screenshot folder is set and there is no desktop folder.</translation>
    </message>
    <message>
        <source>screenshot_save_err_cause.%1</source>
        <translation>The screenshot could not be saved in %1.</translation>
    </message>
    <message>
        <source>screenshot_save_err_solution</source>
        <translation>Choose a folder that you can write to and that has free space under Settings &gt; General &gt; Screenshot save location, then take the screenshot again.</translation>
    </message>
    <message>
        <source>emulator_already_running_cause.%1</source>
        <translation>The device %1 is already running in another emulator. Use its window, or stop it before you start it again.</translation>
    </message>
    <message>
        <source>no_free_port_cause.%1</source>
        <translation>No free port was found for the emulator&apos;s control service (ports %1).</translation>
    </message>
    <message>
        <source>no_free_port_solution</source>
        <translation>Close the programs or emulators that use these ports, then start the device again.</translation>
    </message>
</context>
<context>
    <name>InfoHandler</name>
    <message>
        <source>sdk_missing_cause</source>
        <translation>The OrvaneOS SDK could not be found on this computer.</translation>
    </message>
    <message>
        <source>sdk_missing_solution</source>
        <translation>Install the OrvaneOS SDK, or set its folder again in the device manager, then start the device again.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_cause</source>
        <translation>There is not enough free disk space for the virtual device.</translation>
    </message>
    <message>
        <source>no_enough_disk_space_solution</source>
        <translation>Free some space on the drive that holds the device folder, then try again.</translation>
    </message>
    <message>
        <source>invalid_image_cause</source>
        <translation>The system image of this device is missing or damaged.</translation>
    </message>
    <message>
        <source>invalid_image_solution</source>
        <translation>Download the system image again in the SDK manager, or create the device anew.</translation>
    </message>
    <message>
        <source>sdk_path_changed_cause.%1</source>
        <translation>The SDK folder of this device has changed: %1</translation>
    </message>
    <message>
        <source>sdk_path_changed_solution</source>
        <translation>Create the device again with the current SDK, or move the SDK back to its former folder.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_cause</source>
        <translation>The graphics driver of this computer does not support the emulator's display.</translation>
    </message>
    <message>
        <source>gpu_driver_not_support_solution</source>
        <translation>Update the graphics driver to a recent version, then start the device again.</translation>
    </message>
    <message>
        <source>emulator_start_err_info</source>
        <translation>The emulator could not be started. The device log has the details.</translation>
    </message>
    <message>
        <source>emulator_init_err_info</source>
        <translation>The emulator could not connect to the virtual device. Close it and start the device again.</translation>
    </message>
    <message>
        <source>haxm_install_err_info</source>
        <translation>The HAXM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>vt_nx_not_enable_info</source>
        <translation>Hardware virtualization (VT-x) or the NX feature is switched off. Switch both on in the BIOS or UEFI settings of this computer.</translation>
    </message>
    <message>
        <source>gvm_install_err_info</source>
        <translation>The GVM accelerator driver could not be installed. Check that virtualization is enabled in the BIOS, then install the driver again.</translation>
    </message>
    <message>
        <source>command_err_info</source>
        <translation>The emulator was started with invalid options. Start the device from the device manager.</translation>
    </message>
    <message>
        <source>device_not_exist_info</source>
        <translation>The virtual device does not exist or its files are incomplete. Create the device again in the device manager.</translation>
    </message>
    <message>
        <source>drag_file_empty_info</source>
        <translation>Nothing to transfer: drop app packages or files onto the device screen.</translation>
    </message>
    <message>
        <source>drag_file_too_large_info</source>
        <translation>A dropped file is larger than 3 GB and cannot be copied to the device.</translation>
    </message>
    <message>
        <source>select_files_err_info</source>
        <translation>App packages and other files cannot be dropped together. Drop them one kind at a time.</translation>
    </message>
    <message>
        <source>file_path_err_info</source>
        <translation>The file could not be installed or copied to the device. Check the file and try again.</translation>
    </message>
    <message>
        <source>bug_report_save_info.%1</source>
        <translation>The bug report has been saved to %1</translation>
    </message>
    <message>
        <source>path_not_writable_cause.%1</source>
        <translation>The folder cannot be written to: %1</translation>
    </message>
    <message>
        <source>path_not_writable_solution</source>
        <translation>Choose a folder that you are allowed to write to.</translation>
    </message>
    <message>
        <source>kup_run_abnormal</source>
        <translation>The device connector could not reach the device.</translation>
    </message>
    <message>
        <source>kup_run_abnormal_solution</source>
        <translation>Wait until the device has started completely and try again, or restart the emulator.</translation>
    </message>
    <message>
        <source>video_controller_fail_info</source>
        <translation>This computer has more than one video controller, and the emulator may not display correctly. Let the emulator use the dedicated graphics card.</translation>
    </message>
    <message>
        <source>snapshot_save_error</source>
        <translation>The snapshot of the device could not be saved.</translation>
    </message>
    <message>
        <source>snapshot_save_error_solution</source>
        <translation>Check the free disk space of the device folder, then close the device again.</translation>
    </message>
    <message>
        <source>snapshot_load_error</source>
        <translation>The snapshot could not be loaded; the device started afresh.</translation>
    </message>
    <message>
        <source>adbkey_missing_error</source>
        <translation>The key of the device connector is missing.</translation>
    </message>
    <message>
        <source>adbkey_missing_error_solution</source>
        <translation>Reinstall the SDK platform tools so that the key is created again, then start the device again.</translation>
    </message>
    <message>
        <source>unsupported_cpu_error</source>
        <translation>The processor of this computer is not supported by the emulator.</translation>
    </message>
    <message>
        <source>screenshot_folder_err_cause</source>
        <translation>There is no folder to save the screenshot in: no usable screenshot folder is set and there is no desktop folder.</translation>
    </message>
    <message>
        <source>screenshot_save_err_cause.%1</source>
        <translation>The screenshot could not be saved in %1.</translation>
    </message>
    <message>
        <source>screenshot_save_err_solution</source>
        <translation>Choose a folder that you can write to and that has free space under Settings &gt; General &gt; Screenshot save location, then take the screenshot again.</translation>
    </message>
    <message>
        <source>emulator_already_running_cause.%1</source>
        <translation>The device %1 is already running in another emulator. Use its window, or stop it before you start it again.</translation>
    </message>
    <message>
        <source>no_free_port_cause.%1</source>
        <translation>No free port was found for the emulator&apos;s control service (ports %1).</translation>
    </message>
    <message>
        <source>no_free_port_solution</source>
        <translation>Close the programs or emulators that use these ports, then start the device again.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>MsgBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>help.website</source>
        <translation>file:README.md</translation>
    </message>
</context>
<context>
    <name>DragProcessDlg</name>
    <message>
        <source>app.drag.dialog.title</source>
        <translation>Installing apps</translation>
    </message>
    <message>
        <source>app.drag.dialog.text</source>
        <translation>Installing the app on the device…</translation>
    </message>
    <message>
        <source>file.drag.dialog.title</source>
        <translation>Copying files</translation>
    </message>
    <message>
        <source>file.drag.dialog.text</source>
        <translation>Copying the files to the device's Download folder…</translation>
    </message>
</context>
<context>
    <name>LoadingWidget</name>
    <message>
        <source>saving</source>
        <translation>Saving…</translation>
    </message>
</context>
<context>
    <name>InfoDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>help.website</source>
        <translation>file:README.md</translation>
    </message>
</context>
</TS>
