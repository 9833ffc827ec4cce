<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>TARVO_Qt </source>
        <translation>TARVO_Qt </translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:</source>
        <translation>with KAVRIN SDK Version:</translation>
    </message>
    <message>
        <source>Release on </source>
        <translation>Release on </translation>
    </message>
    <message>
        <source>TARVO_Qt %1</source>
        <translation>TARVO_Qt %1</translation>
    </message>
    <message>
        <source>Release on %1</source>
        <translation>Release on %1</translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:%1-%2-%3-%4</source>
        <translation>with KAVRIN SDK Version:%1-%2-%3-%4</translation>
    </message>
    <message>
        <source>Copyright (C) KAVRIN Astro Imaging. All rights reserved.</source>
        <translation>Copyright (C) KAVRIN Astro Imaging. All rights reserved.</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: https://www.kavrin.example</source>
        <translation>KAVRIN WebSite: https://www.kavrin.example</translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: https://forum.kavrin.example</source>
        <translation>KAVRIN Discuss Forum: https://forum.kavrin.example</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Thanks these people who give us help:</source>
        <translation>Thanks these people who give us help:</translation>
    </message>
    <message>
        <source>Japanese translation: the TARVO user community</source>
        <translation>Japanese translation: the TARVO user community</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: </source>
        <translation>KAVRIN WebSite: </translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: </source>
        <translation>KAVRIN Discuss Forum: </translation>
    </message>
</context>
<context>
    <name>CFWControl</name>
    <message>
        <source>Filter Wheel Control</source>
        <translation>Filter Wheel Control</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Set Position:</source>
        <translation>Set Position:</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Moving ...</source>
        <translation>Moving ...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>CFWSetup</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Color Filter Wheel Setup</source>
        <translation>Color Filter Wheel Setup</translation>
    </message>
    <message>
        <source>Filter Wheel Settings</source>
        <translation>Filter Wheel Settings</translation>
    </message>
    <message>
        <source>Number of Filter Slots:</source>
        <translation>Number of Filter Slots:</translation>
    </message>
    <message>
        <source>Filter Setup</source>
        <translation>Filter Setup</translation>
    </message>
    <message>
        <source>Pos</source>
        <translation>Pos</translation>
    </message>
    <message>
        <source>Filter Name</source>
        <translation>Filter Name</translation>
    </message>
    <message>
        <source>Detect CFW</source>
        <translation>Detect CFW</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>Cancle</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>CFW is disconnected or is being initialized!
(Note:Part of the camera model has no detect CFW function.)</source>
        <translation>CFW is disconnected or is being initialized!
(Note:Part of the camera model has no detect CFW function.)</translation>
    </message>
</context>
<context>
    <name>CameraChooser</name>
    <message>
        <source>Camera Chooser</source>
        <translation>Camera Chooser</translation>
    </message>
    <message>
        <source>Select the type of camera you have.</source>
        <translation>Select the type of camera you have.</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>No Camera</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>readmode</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click the logo to learn more about KAVRIN.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click the logo to learn more about KAVRIN.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Camera Connect Failure!</source>
        <translation>Camera Connect Failure!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>Camera initialization failed!</translation>
    </message>
    <message>
        <source>Camera can not connect as init failure!</source>
        <translation>Camera can not connect as init failure!</translation>
    </message>
</context>
<context>
    <name>DarkFrameTool</name>
    <message>
        <source>Capture Dark Frame Tool</source>
        <translation>Capture Dark Frame Tool</translation>
    </message>
    <message>
        <source>Filter Wheel Black Hole</source>
        <translation>Filter Wheel Black Hole</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>Common Gain</source>
        <translation>Common Gain</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>40%</source>
        <translation>40%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>60%</source>
        <translation>60%</translation>
    </message>
    <message>
        <source>70%</source>
        <translation>70%</translation>
    </message>
    <message>
        <source>Common Exptime</source>
        <translation>Common Exptime</translation>
    </message>
    <message>
        <source>10S</source>
        <translation>10S</translation>
    </message>
    <message>
        <source>30S</source>
        <translation>30S</translation>
    </message>
    <message>
        <source>60S</source>
        <translation>60S</translation>
    </message>
    <message>
        <source>2min</source>
        <translation>2min</translation>
    </message>
    <message>
        <source>3min</source>
        <translation>3min</translation>
    </message>
    <message>
        <source>5min</source>
        <translation>5min</translation>
    </message>
    <message>
        <source>10min</source>
        <translation>10min</translation>
    </message>
    <message>
        <source>20min</source>
        <translation>20min</translation>
    </message>
    <message>
        <source>30min</source>
        <translation>30min</translation>
    </message>
    <message>
        <source>60min</source>
        <translation>60min</translation>
    </message>
    <message>
        <source>120min</source>
        <translation>120min</translation>
    </message>
    <message>
        <source>start capture</source>
        <translation>start capture</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The plan file %1 can not be written in the working folder.</source>
        <translation>The plan file %1 can not be written in the working folder.</translation>
    </message>
</context>
<context>
    <name>ExecutePlanTable</name>
    <message>
        <source>Forced To Stop Planner</source>
        <translation>Forced To Stop Planner</translation>
    </message>
    <message>
        <source>Camera not support CFW, cannot run CFW to </source>
        <translation>Camera not support CFW, cannot run CFW to </translation>
    </message>
    <message>
        <source>The filter wheel has no slot %1, Planner will be Forced To Stop!</source>
        <translation>The filter wheel has no slot %1, Planner will be Forced To Stop!</translation>
    </message>
    <message>
        <source>The filter wheel did not reach slot %1, Planner will be Forced To Stop!</source>
        <translation>The filter wheel did not reach slot %1, Planner will be Forced To Stop!</translation>
    </message>
    <message>
        <source>Camera Not Support Binning </source>
        <translation>Camera Not Support Binning </translation>
    </message>
    <message>
        <source>, Planner will be Forced To Stop!</source>
        <translation>, Planner will be Forced To Stop!</translation>
    </message>
    <message>
        <source>Free:</source>
        <translation>Free:</translation>
    </message>
    <message>
        <source>Can not write the file </source>
        <translation>Can not write the file </translation>
    </message>
    <message>
        <source>Capture...</source>
        <translation>Capture...</translation>
    </message>
    <message>
        <source>Stopped: a file could not be written</source>
        <translation>Stopped: a file could not be written</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>Favorite</name>
    <message>
        <source>OSD</source>
        <translation>OSD</translation>
    </message>
    <message>
        <source>Calibrate frame</source>
        <translation>Calibrate frame</translation>
    </message>
    <message>
        <source>ChipTemperature</source>
        <translation>ChipTemperature</translation>
    </message>
    <message>
        <source>SensorChamberCyclePUMP ON</source>
        <translation>SensorChamberCyclePUMP ON</translation>
    </message>
    <message>
        <source>Advantage Setting</source>
        <translation>Advantage Setting</translation>
    </message>
    <message>
        <source>Advanced Setting</source>
        <translation>Advanced Setting</translation>
    </message>
    <message>
        <source>USBTraffic</source>
        <translation>USBTraffic</translation>
    </message>
    <message>
        <source>TEC Over Voltage Protect</source>
        <translation>TEC Over Voltage Protect</translation>
    </message>
    <message>
        <source>Enable GPS</source>
        <translation>Enable GPS</translation>
    </message>
    <message>
        <source>Use Slowest Download</source>
        <translation>Use Slowest Download</translation>
    </message>
    <message>
        <source>Signal Clamp</source>
        <translation>Signal Clamp</translation>
    </message>
    <message>
        <source>Oversan Calibration</source>
        <translation>Oversan Calibration</translation>
    </message>
    <message>
        <source>Corrected Constant</source>
        <translation>Corrected Constant</translation>
    </message>
    <message>
        <source>Calibrate FPN</source>
        <translation>Calibrate FPN</translation>
    </message>
    <message>
        <source>Chip Temperature</source>
        <translation>Chip Temperature</translation>
    </message>
    <message>
        <source>Shutter Motor Heating</source>
        <translation>Shutter Motor Heating</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Sensor Chamber Cycle PUMP</source>
        <translation>Sensor Chamber Cycle PUMP</translation>
    </message>
    <message>
        <source>Auto Turn OFF After 5 mins</source>
        <translation>Auto Turn OFF After 5 mins</translation>
    </message>
    <message>
        <source>GlobalReset</source>
        <translation>GlobalReset</translation>
    </message>
    <message>
        <source>Enable GlobalReset</source>
        <translation>Enable GlobalReset</translation>
    </message>
    <message>
        <source>FineTone</source>
        <translation>FineTone</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Save Fine Tone Value</source>
        <translation>Save Fine Tone Value</translation>
    </message>
    <message>
        <source>9979</source>
        <translation>9979</translation>
    </message>
    <message>
        <source>shdloc</source>
        <translation>shdloc</translation>
    </message>
    <message>
        <source>shploc</source>
        <translation>shploc</translation>
    </message>
    <message>
        <source>width</source>
        <translation>width</translation>
    </message>
    <message>
        <source>View SHP(uncheck,view SHD)</source>
        <translation>View SHP(uncheck,view SHD)</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>Enable Trig-In</source>
        <translation>Enable Trig-In</translation>
    </message>
    <message>
        <source>Enable Trig-Out</source>
        <translation>Enable Trig-Out</translation>
    </message>
    <message>
        <source>Note:KVZ3 &amp; KVZ3PRO can only
use In or Out at the same time.</source>
        <translation>Note:KVZ3 &amp; KVZ3PRO can only
use In or Out at the same time.</translation>
    </message>
    <message>
        <source>ReTrain</source>
        <translation>ReTrain</translation>
    </message>
    <message>
        <source>Train out put</source>
        <translation>Train out put</translation>
    </message>
    <message>
        <source>ULVO</source>
        <translation>ULVO</translation>
    </message>
    <message>
        <source>Sensor ULVO Satus</source>
        <translation>Sensor ULVO Satus</translation>
    </message>
    <message>
        <source>Get Flash Code</source>
        <translation>Get Flash Code</translation>
    </message>
    <message>
        <source>Reset Flash Code</source>
        <translation>Reset Flash Code</translation>
    </message>
    <message>
        <source>Write Error To Flash</source>
        <translation>Write Error To Flash</translation>
    </message>
    <message>
        <source>Erase Flash</source>
        <translation>Erase Flash</translation>
    </message>
    <message>
        <source>Debug D3</source>
        <translation>Debug D3</translation>
    </message>
    <message>
        <source>ULVO status</source>
        <translation>ULVO status</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>Is Test</source>
        <translation>Is Test</translation>
    </message>
    <message>
        <source>Timer Temperature</source>
        <translation>Timer Temperature</translation>
    </message>
</context>
<context>
    <name>FitHeader</name>
    <message>
        <source>Fit Header</source>
        <translation>Fit Header</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>DataType</source>
        <translation>DataType</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Key Name :</source>
        <translation>Key Name :</translation>
    </message>
    <message>
        <source>Value :</source>
        <translation>Value :</translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Double</translation>
    </message>
    <message>
        <source>String</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Logical</source>
        <translation>Logical</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>The keyword %1 describes the image itself and cannot be added.</source>
        <translation>The keyword %1 describes the image itself and cannot be added.</translation>
    </message>
</context>
<context>
    <name>FrameToolCal</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Flat</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>Bias</translation>
    </message>
    <message>
        <source>Frame Calibration</source>
        <translation>Frame Calibration</translation>
    </message>
    <message>
        <source>Dark Calibration</source>
        <translation>Dark Calibration</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Can not read dark FIT file</source>
        <translation>Can not read dark FIT file</translation>
    </message>
    <message>
        <source>Can not read flat FIT file</source>
        <translation>Can not read flat FIT file</translation>
    </message>
    <message>
        <source>Can not read bias FIT file</source>
        <translation>Can not read bias FIT file</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>FITS Files(*.fit *.fits)</source>
        <translation>FITS Files(*.fit *.fits)</translation>
    </message>
</context>
<context>
    <name>FrameToolCapCal</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Frame Number</source>
        <translation>Frame Number</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Flat</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>Bias</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>Open Save Dir</source>
        <translation>Open Save Dir</translation>
    </message>
    <message>
        <source>Note:
1.Before capture please setup proper parameters or CFW position.
2.If capturing dark frame,please cover the len cap.</source>
        <translation>Note:
1.Before capture please setup proper parameters or CFW position.
2.If capturing dark frame,please cover the len cap.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Has no images be saved!</source>
        <translation>Has no images be saved!</translation>
    </message>
    <message>
        <source>No live frame arrived; the calibration capture was not started.</source>
        <translation>No live frame arrived; the calibration capture was not started.</translation>
    </message>
    <message>
        <source>The live stream stopped; the calibration capture was ended.</source>
        <translation>The live stream stopped; the calibration capture was ended.</translation>
    </message>
    <message>
        <source>The live frames stopped coming; the calibration capture was ended.</source>
        <translation>The live frames stopped coming; the calibration capture was ended.</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Open Video</source>
        <translation>Open Video</translation>
    </message>
    <message>
        <source>Connect to Single</source>
        <translation>Connect to Single</translation>
    </message>
    <message>
        <source>Connect to Live</source>
        <translation>Connect to Live</translation>
    </message>
    <message>
        <source>Open Saved Folder</source>
        <translation>Open Saved Folder</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>Save FIT</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>Save BMP</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>Save JPG</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>Save PNG</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>Save TIF</translation>
    </message>
    <message>
        <source>FIT Header Editor</source>
        <translation>FIT Header Editor</translation>
    </message>
    <message>
        <source>Ignore Overscan Area</source>
        <translation>Ignore Overscan Area</translation>
    </message>
    <message>
        <source>Overscan Calibration</source>
        <translation>Overscan Calibration</translation>
    </message>
    <message>
        <source>Save THP File</source>
        <translation>Save THP File</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Show Plan Table</source>
        <translation>Show Plan Table</translation>
    </message>
    <message>
        <source>Batch Process</source>
        <translation>Batch Process</translation>
    </message>
    <message>
        <source>Noise Analyse</source>
        <translation>Noise Analyse</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>GPS Control</source>
        <translation>GPS Control</translation>
    </message>
    <message>
        <source>PHD Link</source>
        <translation>PHD Link</translation>
    </message>
    <message>
        <source>CapCalibration</source>
        <translation>CapCalibration</translation>
    </message>
    <message>
        <source>FrameCalibration</source>
        <translation>FrameCalibration</translation>
    </message>
    <message>
        <source>Temp Control</source>
        <translation>Temp Control</translation>
    </message>
    <message>
        <source>Filter Wheel Control</source>
        <translation>Filter Wheel Control</translation>
    </message>
    <message>
        <source>Fit Window</source>
        <translation>Fit Window</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>France</source>
        <translation>France</translation>
    </message>
    <message>
        <source>Spain</source>
        <translation>Spain</translation>
    </message>
    <message>
        <source>Russia</source>
        <translation>Russia</translation>
    </message>
    <message>
        <source>Germany</source>
        <translation>Germany</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>Test Mode</translation>
    </message>
    <message>
        <source>Test Guid</source>
        <translation>Test Guid</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>TechnicalSupport</source>
        <translation>TechnicalSupport</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Planner</source>
        <translation>Planner</translation>
    </message>
    <message>
        <source>Image Process</source>
        <translation>Image Process</translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation>Camera Setup</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>ManagementMenu</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>  Preview</source>
        <translation>  Preview</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>Cross</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>  Focus</source>
        <translation>  Focus</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>  Capture</source>
        <translation>  Capture</translation>
    </message>
    <message>
        <source>ReadMode</source>
        <translation>ReadMode</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>1*1 BIN</source>
        <translation>1*1 BIN</translation>
    </message>
    <message>
        <source>2*2 BIN</source>
        <translation>2*2 BIN</translation>
    </message>
    <message>
        <source>3*3 BIN</source>
        <translation>3*3 BIN</translation>
    </message>
    <message>
        <source>4*4 BIN</source>
        <translation>4*4 BIN</translation>
    </message>
    <message>
        <source>High Speed Mode</source>
        <translation>High Speed Mode</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>  Save Image</source>
        <translation>  Save Image</translation>
    </message>
    <message>
        <source>Open Save Folder</source>
        <translation>Open Save Folder</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>TIFF</source>
        <translation>TIFF</translation>
    </message>
    <message>
        <source>FIT</source>
        <translation>FIT</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>AVI</source>
        <translation>AVI</translation>
    </message>
    <message>
        <source>  Image Format</source>
        <translation>  Image Format</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
    <message>
        <source>Bits</source>
        <translation>Bits</translation>
    </message>
    <message>
        <source>  Camera Setup</source>
        <translation>  Camera Setup</translation>
    </message>
    <message>
        <source>1~1000 ms</source>
        <translation>1~1000 ms</translation>
    </message>
    <message>
        <source>1~1200 s</source>
        <translation>1~1200 s</translation>
    </message>
    <message>
        <source>20~60 min</source>
        <translation>20~60 min</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>DDR</source>
        <translation>DDR</translation>
    </message>
    <message>
        <source>AMPV</source>
        <translation>AMPV</translation>
    </message>
    <message>
        <source>  Image Setup</source>
        <translation>  Image Setup</translation>
    </message>
    <message>
        <source>WB.Red</source>
        <translation>WB.Red</translation>
    </message>
    <message>
        <source>WB.Green</source>
        <translation>WB.Green</translation>
    </message>
    <message>
        <source>WB.Blue</source>
        <translation>WB.Blue</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>  Screen View</source>
        <translation>  Screen View</translation>
    </message>
    <message>
        <source>StartX</source>
        <translation>StartX</translation>
    </message>
    <message>
        <source>StartY</source>
        <translation>StartY</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>  Histogram</source>
        <translation>  Histogram</translation>
    </message>
    <message>
        <source>&lt;&lt;</source>
        <translation>&lt;&lt;</translation>
    </message>
    <message>
        <source>&gt;&gt;</source>
        <translation>&gt;&gt;</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Coarse</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Camera thread did not stop; the camera was not re-opened.</source>
        <translation>Camera thread did not stop; the camera was not re-opened.</translation>
    </message>
    <message>
        <source>GetKAVRINEffectiveArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINEffectiveArea() Failed(%1 %2 %3 %4 %5 %6)!</translation>
    </message>
    <message>
        <source>GetKAVRINOverScanArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINOverScanArea() Failed(%1 %2 %3 %4 %5 %6)!</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Live stream did not stop; the change was not applied</source>
        <translation>Live stream did not stop; the change was not applied</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Camera switch read/bin/format mode failed!</source>
        <translation>Camera switch read/bin/format mode failed!</translation>
    </message>
    <message>
        <source>Camera reset parameters failed!</source>
        <translation>Camera reset parameters failed!</translation>
    </message>
    <message>
        <source>Camera switch reset parameters failed!</source>
        <translation>Camera switch reset parameters failed!</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
</context>
<context>
    <name>MsgClient</name>
    <message>
        <source>WebSocket server: %1 
</source>
        <translation>WebSocket server: %1 
</translation>
    </message>
    <message>
        <source>  -&gt; send to server [%1] 
</source>
        <translation>  -&gt; send to server [%1] 
</translation>
    </message>
    <message>
        <source>socket Error: %1 
</source>
        <translation>socket Error: %1 
</translation>
    </message>
    <message>
        <source>Error msg: %1 
</source>
        <translation>Error msg: %1 
</translation>
    </message>
    <message>
        <source>JsonDocument Error 
</source>
        <translation>JsonDocument Error 
</translation>
    </message>
    <message>
        <source>error: [%1] from [%2]</source>
        <translation>error: [%1] from [%2]</translation>
    </message>
    <message>
        <source>test return: %1 %2</source>
        <translation>test return: %1 %2</translation>
    </message>
    <message>
        <source>%1   =%2 
</source>
        <translation>%1   =%2 
</translation>
    </message>
    <message>
        <source>keep alive 
</source>
        <translation>keep alive 
</translation>
    </message>
    <message>
        <source>CMD code Error code = [%1]</source>
        <translation>CMD code Error code = [%1]</translation>
    </message>
</context>
<context>
    <name>PHDLink</name>
    <message>
        <source>PHD Link</source>
        <translation>PHD Link</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>During Downlaod</source>
        <translation>During Downlaod</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Connection OK</source>
        <translation>Connection OK</translation>
    </message>
    <message>
        <source>Dither Setting</source>
        <translation>Dither Setting</translation>
    </message>
    <message>
        <source>No Dither</source>
        <translation>No Dither</translation>
    </message>
    <message>
        <source>Small Dither</source>
        <translation>Small Dither</translation>
    </message>
    <message>
        <source>Medium Dither</source>
        <translation>Medium Dither</translation>
    </message>
    <message>
        <source>High Dither</source>
        <translation>High Dither</translation>
    </message>
    <message>
        <source>Very High Dither</source>
        <translation>Very High Dither</translation>
    </message>
    <message>
        <source>Extreme Dither</source>
        <translation>Extreme Dither</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.1</source>
        <translation>Settle at &lt; 0.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.2</source>
        <translation>Settle at &lt; 0.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.3</source>
        <translation>Settle at &lt; 0.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.4</source>
        <translation>Settle at &lt; 0.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.5</source>
        <translation>Settle at &lt; 0.5</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.6</source>
        <translation>Settle at &lt; 0.6</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.7</source>
        <translation>Settle at &lt; 0.7</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.8</source>
        <translation>Settle at &lt; 0.8</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.9</source>
        <translation>Settle at &lt; 0.9</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.0</source>
        <translation>Settle at &lt; 1.0</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.1</source>
        <translation>Settle at &lt; 1.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.2</source>
        <translation>Settle at &lt; 1.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.3</source>
        <translation>Settle at &lt; 1.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.4</source>
        <translation>Settle at &lt; 1.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.5</source>
        <translation>Settle at &lt; 1.5</translation>
    </message>
    <message>
        <source>Dither Level</source>
        <translation>Dither Level</translation>
    </message>
    <message>
        <source>Settle Range</source>
        <translation>Settle Range</translation>
    </message>
    <message>
        <source>Test ControlDither</source>
        <translation>Test ControlDither</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>No Connection</source>
        <translation>No Connection</translation>
    </message>
</context>
<context>
    <name>Planner</name>
    <message>
        <source>Planner</source>
        <translation>Planner</translation>
    </message>
    <message>
        <source>Force Stop</source>
        <translation>Force Stop</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
    <message>
        <source>ExpTime(s)</source>
        <translation>ExpTime(s)</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>CFW</source>
        <translation>CFW</translation>
    </message>
    <message>
        <source>Delay(s)</source>
        <translation>Delay(s)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Avg</source>
        <translation>Avg</translation>
    </message>
    <message>
        <source>SubBlack</source>
        <translation>SubBlack</translation>
    </message>
    <message>
        <source>SubBias</source>
        <translation>SubBias</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>Add Row</translation>
    </message>
    <message>
        <source>Save Table</source>
        <translation>Save Table</translation>
    </message>
    <message>
        <source>Load Table</source>
        <translation>Load Table</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd"&gt;&lt;html&gt;&lt;head&gt;&lt;meta name="qrichtext" content="1" /&gt;&lt;/head&gt;&lt;body style=" font-family:'Tahoma'; font-size:12pt;"&gt;&lt;p style="margin:0px;"&gt;FileName&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd"&gt;&lt;html&gt;&lt;head&gt;&lt;meta name="qrichtext" content="1" /&gt;&lt;/head&gt;&lt;body style=" font-family:'Tahoma'; font-size:12pt;"&gt;&lt;p style="margin:0px;"&gt;FileName&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>NGC</source>
        <translation>NGC</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>IC</source>
        <translation>IC</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Capture DarkFrame</source>
        <translation>Capture DarkFrame</translation>
    </message>
    <message>
        <source>High Readout Speed</source>
        <translation>High Readout Speed</translation>
    </message>
    <message>
        <source>Color Wheel Loop</source>
        <translation>Color Wheel Loop</translation>
    </message>
    <message>
        <source>No Task</source>
        <translation>No Task</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>High Readout Speed will increase readout noise,Please confirm before capture</source>
        <translation>High Readout Speed will increase readout noise,Please confirm before capture</translation>
    </message>
    <message>
        <source>This is dark frame capture.The shutter will not open during exposuring,Please confirm before capture</source>
        <translation>This is dark frame capture.The shutter will not open during exposuring,Please confirm before capture</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Capture Bias image done. Please uncover the lens cap!</source>
        <translation>Capture Bias image done. Please uncover the lens cap!</translation>
    </message>
    <message>
        <source>ForceSTOP</source>
        <translation>ForceSTOP</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>*.PLN</source>
        <translation>*.PLN</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>bad file format!</source>
        <translation>bad file format!</translation>
    </message>
    <message>
        <source>The plan file has %1 rows; only the first %2 are loaded.</source>
        <translation>The plan file has %1 rows; only the first %2 are loaded.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>This folder can not be writen,Please select another folder!</source>
        <translation>This folder can not be writen,Please select another folder!</translation>
    </message>
    <message>
        <source>No found Bias image, will capture Bias image at first. Please cover the lens cap!</source>
        <translation>No found Bias image, will capture Bias image at first. Please cover the lens cap!</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>Begin</translation>
    </message>
</context>
<context>
    <name>ReadMode</name>
    <message>
        <source>ReadMode</source>
        <translation>ReadMode</translation>
    </message>
    <message>
        <source>ReadMode Setting</source>
        <translation>ReadMode Setting</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>readmode</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TARVO</name>
    <message>
        <source>TARVO</source>
        <translation>TARVO</translation>
    </message>
    <message>
        <source>FWHM</source>
        <translation>FWHM</translation>
    </message>
    <message>
        <source>Peak Intensity</source>
        <translation>Peak Intensity</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Focus Assistant</source>
        <translation>Focus Assistant</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Thermal</source>
        <translation>Thermal</translation>
    </message>
    <message>
        <source>False</source>
        <translation>False</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>can not verify flash</source>
        <translation>can not verify flash</translation>
    </message>
    <message>
        <source>Camera [%1] Flash Error</source>
        <translation>Camera [%1] Flash Error</translation>
    </message>
    <message>
        <source>Camera [%1] may not able to achieve maximum cooling power</source>
        <translation>Camera [%1] may not able to achieve maximum cooling power</translation>
    </message>
    <message>
        <source>TARVO[</source>
        <translation>TARVO[</translation>
    </message>
    <message>
        <source>Disconnect Camera</source>
        <translation>Disconnect Camera</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure you want to disconnect?</source>
        <translation>Warning: A task is running,Are you sure you want to disconnect?</translation>
    </message>
    <message>
        <source>Camera thread did not stop; reconnect after it ends</source>
        <translation>Camera thread did not stop; reconnect after it ends</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Not Found KAVRIN Devices!</source>
        <translation>Not Found KAVRIN Devices!</translation>
    </message>
    <message>
        <source>Camera connection failed!</source>
        <translation>Camera connection failed!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>Camera initialization failed!</translation>
    </message>
    <message>
        <source>APPVERSION:</source>
        <translation>APPVERSION:</translation>
    </message>
    <message>
        <source>Can not get max frame length,Please contact the developer!</source>
        <translation>Can not get max frame length,Please contact the developer!</translation>
    </message>
    <message>
        <source>Not enough memory for the camera's frames!</source>
        <translation>Not enough memory for the camera's frames!</translation>
    </message>
    <message>
        <source>UDP return: %1</source>
        <translation>UDP return: %1</translation>
    </message>
    <message>
        <source>env: %1  %2</source>
        <translation>env: %1  %2</translation>
    </message>
    <message>
        <source>Close TARVO</source>
        <translation>Close TARVO</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure wanted to exit?</source>
        <translation>Warning: A task is running,Are you sure wanted to exit?</translation>
    </message>
    <message>
        <source>The last exposure is still being finished</source>
        <translation>The last exposure is still being finished</translation>
    </message>
    <message>
        <source>The camera is still reading the last frame</source>
        <translation>The camera is still reading the last frame</translation>
    </message>
    <message>
        <source>No frame buffers for this camera; connect it again</source>
        <translation>No frame buffers for this camera; connect it again</translation>
    </message>
    <message>
        <source>Exposuring...</source>
        <translation>Exposuring...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>No frame from the camera; the exposure was cancelled</source>
        <translation>No frame from the camera; the exposure was cancelled</translation>
    </message>
    <message>
        <source>IDLE</source>
        <translation>IDLE</translation>
    </message>
    <message>
        <source>Client Error msg: %1</source>
        <translation>Client Error msg: %1</translation>
    </message>
    <message>
        <source>Client Find Server : %1  %2</source>
        <translation>Client Find Server : %1  %2</translation>
    </message>
    <message>
        <source>Ip V4 convert error  %1</source>
        <translation>Ip V4 convert error  %1</translation>
    </message>
    <message>
        <source>Ip V4 convert ok  %1</source>
        <translation>Ip V4 convert ok  %1</translation>
    </message>
    <message>
        <source>ws://%1:%2</source>
        <translation>ws://%1:%2</translation>
    </message>
    <message>
        <source>the capture folder cannot be made</source>
        <translation>the capture folder cannot be made</translation>
    </message>
    <message>
        <source>the FITS file could not be written</source>
        <translation>the FITS file could not be written</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>Snapshot not saved: %1</source>
        <translation>Snapshot not saved: %1</translation>
    </message>
    <message>
        <source>Calibration series ended: the frame does not fit</source>
        <translation>Calibration series ended: the frame does not fit</translation>
    </message>
    <message>
        <source>Calibration frame not saved: %1</source>
        <translation>Calibration frame not saved: %1</translation>
    </message>
    <message>
        <source>Snapshot not saved: the live stream stopped</source>
        <translation>Snapshot not saved: the live stream stopped</translation>
    </message>
    <message>
        <source>Calibration series ended: the live stream stopped</source>
        <translation>Calibration series ended: the live stream stopped</translation>
    </message>
    <message>
        <source>Live thread did not stop; reconnect after it ends</source>
        <translation>Live thread did not stop; reconnect after it ends</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Dark frame required,Please cover the camera OR Chose the right filter wheel hole!</source>
        <translation>Dark frame required,Please cover the camera OR Chose the right filter wheel hole!</translation>
    </message>
    <message>
        <source>Go Focus Center</source>
        <translation>Go Focus Center</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>Save FIT</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>Save BMP</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>Save JPG</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>Save PNG</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>Save TIF</translation>
    </message>
    <message>
        <source>Open Last Saved Folder</source>
        <translation>Open Last Saved Folder</translation>
    </message>
    <message>
        <source>Offset is too low,Please increase the offset!</source>
        <translation>Offset is too low,Please increase the offset!</translation>
    </message>
    <message>
        <source>i:</source>
        <translation>i:</translation>
    </message>
    <message>
        <source>r:</source>
        <translation>r:</translation>
    </message>
    <message>
        <source>g:</source>
        <translation>g:</translation>
    </message>
    <message>
        <source>b:</source>
        <translation>b:</translation>
    </message>
    <message>
        <source>The camera refused the %1 %2</source>
        <translation>The camera refused the %1 %2</translation>
    </message>
    <message>
        <source>The camera reported no frame size; the exposure was not started</source>
        <translation>The camera reported no frame size; the exposure was not started</translation>
    </message>
    <message>
        <source>The camera refused the binning %1x%2; the exposure was not started</source>
        <translation>The camera refused the binning %1x%2; the exposure was not started</translation>
    </message>
    <message>
        <source>The camera refused the region %1, %2, %3 x %4; the exposure was not started</source>
        <translation>The camera refused the region %1, %2, %3 x %4; the exposure was not started</translation>
    </message>
    <message>
        <source>The camera refused the exposure time of %1 ms; the exposure was not started</source>
        <translation>The camera refused the exposure time of %1 ms; the exposure was not started</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>gain</translation>
    </message>
    <message>
        <source>offset</source>
        <translation>offset</translation>
    </message>
    <message>
        <source>Exposure stopped: no frame</source>
        <translation>Exposure stopped: no frame</translation>
    </message>
    <message>
        <source>Frame failed: no frame from the camera</source>
        <translation>Frame failed: no frame from the camera</translation>
    </message>
    <message>
        <source>Image Files(*.fit)</source>
        <translation>Image Files(*.fit)</translation>
    </message>
    <message>
        <source>Image Files(*.bmp)</source>
        <translation>Image Files(*.bmp)</translation>
    </message>
    <message>
        <source>Image Files(*.jpg)</source>
        <translation>Image Files(*.jpg)</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>Image Files(*.png)</translation>
    </message>
    <message>
        <source>Image Files(*.tif)</source>
        <translation>Image Files(*.tif)</translation>
    </message>
    <message>
        <source>no frame to save</source>
        <translation>no frame to save</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The image was not saved: %1</source>
        <translation>The image was not saved: %1</translation>
    </message>
    <message>
        <source>The selection folder's name has problem and can not be saved there. Please change another folder!</source>
        <translation>The selection folder's name has problem and can not be saved there. Please change another folder!</translation>
    </message>
    <message>
        <source>Has no images or videos be saved!</source>
        <translation>Has no images or videos be saved!</translation>
    </message>
    <message>
        <source>The folder could not be opened: %1</source>
        <translation>The folder could not be opened: %1</translation>
    </message>
    <message>
        <source>Recording ended: the live stream stopped</source>
        <translation>Recording ended: the live stream stopped</translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation>Stop Capture</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>Start Capture</translation>
    </message>
    <message>
        <source>Saved %1 (%2 frames)</source>
        <translation>Saved %1 (%2 frames)</translation>
    </message>
    <message>
        <source>Recording stopped: the live frame cannot be recorded</source>
        <translation>Recording stopped: the live frame cannot be recorded</translation>
    </message>
    <message>
        <source>Recording stopped: the capture folder cannot be made</source>
        <translation>Recording stopped: the capture folder cannot be made</translation>
    </message>
    <message>
        <source>The video file could not be opened: %1</source>
        <translation>The video file could not be opened: %1</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Recording %1</translation>
    </message>
    <message>
        <source>Recording stopped: the frame size changed</source>
        <translation>Recording stopped: the frame size changed</translation>
    </message>
    <message>
        <source>Recording stopped: the frame could not be written</source>
        <translation>Recording stopped: the frame could not be written</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation>Open Video</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>AVI Files(*.avi)</source>
        <translation>AVI Files(*.avi)</translation>
    </message>
    <message>
        <source>Close Video</source>
        <translation>Close Video</translation>
    </message>
    <message>
        <source>Snapshot not taken: a calibration capture is running</source>
        <translation>Snapshot not taken: a calibration capture is running</translation>
    </message>
    <message>
        <source>Recording ended: a calibration capture started</source>
        <translation>Recording ended: a calibration capture started</translation>
    </message>
    <message>
        <source>Snapshot not saved: a calibration capture started</source>
        <translation>Snapshot not saved: a calibration capture started</translation>
    </message>
    <message>
        <source>Recording not started: a calibration capture is running</source>
        <translation>Recording not started: a calibration capture is running</translation>
    </message>
</context>
<context>
    <name>TechnicalSupport</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>SCAN</source>
        <translation>SCAN</translation>
    </message>
    <message>
        <source>CONNECT</source>
        <translation>CONNECT</translation>
    </message>
    <message>
        <source>DISCONNECT</source>
        <translation>DISCONNECT</translation>
    </message>
    <message>
        <source>GetReadMode</source>
        <translation>GetReadMode</translation>
    </message>
    <message>
        <source>SetReadMode</source>
        <translation>SetReadMode</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>WriteFPGA</source>
        <translation>WriteFPGA</translation>
    </message>
    <message>
        <source>000</source>
        <translation>000</translation>
    </message>
    <message>
        <source>00</source>
        <translation>00</translation>
    </message>
    <message>
        <source>ReadFPGA</source>
        <translation>ReadFPGA</translation>
    </message>
    <message>
        <source>WriteFPGA2</source>
        <translation>WriteFPGA2</translation>
    </message>
    <message>
        <source>ReadFPGA2</source>
        <translation>ReadFPGA2</translation>
    </message>
    <message>
        <source>WriteCMOS</source>
        <translation>WriteCMOS</translation>
    </message>
    <message>
        <source>0000</source>
        <translation>0000</translation>
    </message>
    <message>
        <source>ReadCMOS</source>
        <translation>ReadCMOS</translation>
    </message>
    <message>
        <source>LowLevel</source>
        <translation>LowLevel</translation>
    </message>
    <message>
        <source>LowLevelD5</source>
        <translation>LowLevelD5</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>SDK</source>
        <translation>SDK</translation>
    </message>
    <message>
        <source>LIBUSB</source>
        <translation>LIBUSB</translation>
    </message>
    <message>
        <source>Directly Libusb API inside the TARVO_QT</source>
        <translation>Directly Libusb API inside the TARVO_QT</translation>
    </message>
    <message>
        <source>Scan Device</source>
        <translation>Scan Device</translation>
    </message>
    <message>
        <source>Open Device</source>
        <translation>Open Device</translation>
    </message>
    <message>
        <source>VID</source>
        <translation>VID</translation>
    </message>
    <message>
        <source>1D6B</source>
        <translation>1D6B</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>0105</source>
        <translation>0105</translation>
    </message>
    <message>
        <source>VendReq Read</source>
        <translation>VendReq Read</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>VendReq Write</source>
        <translation>VendReq Write</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>libusbbulk read</source>
        <translation>libusbbulk read</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>Endpoint</translation>
    </message>
    <message>
        <source>Close Device</source>
        <translation>Close Device</translation>
    </message>
    <message>
        <source>Libusb in KAVRIN SDK</source>
        <translation>Libusb in KAVRIN SDK</translation>
    </message>
    <message>
        <source>CYUSB</source>
        <translation>CYUSB</translation>
    </message>
    <message>
        <source>RIFFA</source>
        <translation>RIFFA</translation>
    </message>
    <message>
        <source>CLEAR</source>
        <translation>CLEAR</translation>
    </message>
    <message>
        <source>The camera is in use by the main window: disconnect it there first.</source>
        <translation>The camera is in use by the main window: disconnect it there first.</translation>
    </message>
</context>
<context>
    <name>TempControl</name>
    <message>
        <source>Temperature Control</source>
        <translation>Temperature Control</translation>
    </message>
    <message>
        <source>TEC OFF</source>
        <translation>TEC OFF</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Auto Control</source>
        <translation>Auto Control</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>9.8%</source>
        <translation>9.8%</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>Temp</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>RH</source>
        <translation>RH</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>Press</translation>
    </message>
    <message>
        <source>background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(48, 48, 48, 255), stop:0.166 rgba(48, 48, 48, 255), stop:0.333 rgba(0, 0, 0, 255), stop:0.5 rgba(0, 0, 0, 255), stop:0.51 rgba(83, 83, 83, 255), stop:1 rgba(83, 83, 83, 255));</source>
        <translation>background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(48, 48, 48, 255), stop:0.166 rgba(48, 48, 48, 255), stop:0.333 rgba(0, 0, 0, 255), stop:0.5 rgba(0, 0, 0, 255), stop:0.51 rgba(83, 83, 83, 255), stop:1 rgba(83, 83, 83, 255));</translation>
    </message>
    <message>
        <source>PWM</source>
        <translation>PWM</translation>
    </message>
    <message>
        <source>Humidity</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>P参数</source>
        <translation>P参数</translation>
    </message>
    <message>
        <source>I参数</source>
        <translation>I参数</translation>
    </message>
    <message>
        <source>D参数</source>
        <translation>D参数</translation>
    </message>
</context>
<context>
    <name>gpsTool</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>GPS Mode</source>
        <translation>GPS Mode</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LED Calibration</source>
        <translation>LED Calibration</translation>
    </message>
    <message>
        <source>LED Cal</source>
        <translation>LED Cal</translation>
    </message>
    <message>
        <source>Start Pos</source>
        <translation>Start Pos</translation>
    </message>
    <message>
        <source>End Pos</source>
        <translation>End Pos</translation>
    </message>
    <message>
        <source>GPS Info</source>
        <translation>GPS Info</translation>
    </message>
    <message>
        <source>now_flag  :</source>
        <translation>now_flag  :</translation>
    </message>
    <message>
        <source>seqNumber :</source>
        <translation>seqNumber :</translation>
    </message>
    <message>
        <source>pps       :</source>
        <translation>pps       :</translation>
    </message>
    <message>
        <source>width     :</source>
        <translation>width     :</translation>
    </message>
    <message>
        <source>height    :</source>
        <translation>height    :</translation>
    </message>
    <message>
        <source>longitude :</source>
        <translation>longitude :</translation>
    </message>
    <message>
        <source>latitude  :</source>
        <translation>latitude  :</translation>
    </message>
    <message>
        <source>exposure  :</source>
        <translation>exposure  :</translation>
    </message>
    <message>
        <source>start_us  :</source>
        <translation>start_us  :</translation>
    </message>
    <message>
        <source>start_sec :</source>
        <translation>start_sec :</translation>
    </message>
    <message>
        <source>end_sec   :</source>
        <translation>end_sec   :</translation>
    </message>
    <message>
        <source>end_us    :</source>
        <translation>end_us    :</translation>
    </message>
    <message>
        <source>now_sec   :</source>
        <translation>now_sec   :</translation>
    </message>
    <message>
        <source>now_us    :</source>
        <translation>now_us    :</translation>
    </message>
    <message>
        <source>Freq Calibration</source>
        <translation>Freq Calibration</translation>
    </message>
    <message>
        <source>GPS Freq</source>
        <translation>GPS Freq</translation>
    </message>
    <message>
        <source>Slave</source>
        <translation>Slave</translation>
    </message>
    <message>
        <source>Slave Mode</source>
        <translation>Slave Mode</translation>
    </message>
    <message>
        <source>Set UTC
&amp;&amp;
ExpTime</source>
        <translation>Set UTC
&amp;&amp;
ExpTime</translation>
    </message>
    <message>
        <source>us</source>
        <translation>us</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>GPS Raw Data</source>
        <translation>GPS Raw Data</translation>
    </message>
    <message>
        <source>Only KVZ2/KVZ1 can show GPS raw data. </source>
        <translation>Only KVZ2/KVZ1 can show GPS raw data. </translation>
    </message>
</context>
</TS>