<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>TARVO_Qt </source>
        <translation>TARVO_Qt </translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:</source>
        <translation>KAVRIN SDK 版本：</translation>
    </message>
    <message>
        <source>Release on </source>
        <translation>发布于 </translation>
    </message>
    <message>
        <source>TARVO_Qt %1</source>
        <translation>TARVO_Qt %1</translation>
    </message>
    <message>
        <source>Release on %1</source>
        <translation>发布于 %1</translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:%1-%2-%3-%4</source>
        <translation>KAVRIN SDK 版本：%1-%2-%3-%4</translation>
    </message>
    <message>
        <source>Copyright (C) KAVRIN Astro Imaging. All rights reserved.</source>
        <translation>版权所有 (C) KAVRIN Astro Imaging。保留所有权利。</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: https://www.kavrin.example</source>
        <translation>KAVRIN 官网：https://www.kavrin.example</translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: https://forum.kavrin.example</source>
        <translation>KAVRIN 论坛：https://forum.kavrin.example</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Thanks these people who give us help:</source>
        <translation>感谢以下为我们提供帮助的人：</translation>
    </message>
    <message>
        <source>Japanese translation: the TARVO user community</source>
        <translation>日语翻译：TARVO 用户社区</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: </source>
        <translation>KAVRIN 官网： </translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: </source>
        <translation>KAVRIN 论坛： </translation>
    </message>
</context>
<context>
    <name>CFWControl</name>
    <message>
        <source>Filter Wheel Control</source>
        <translation>滤镜轮控制</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Set Position:</source>
        <translation>设置位置：</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Moving ...</source>
        <translation>正在转动...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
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
        <translation>确定</translation>
    </message>
    <message>
        <source>Color Filter Wheel Setup</source>
        <translation>滤镜轮设置</translation>
    </message>
    <message>
        <source>Filter Wheel Settings</source>
        <translation>滤镜轮设置</translation>
    </message>
    <message>
        <source>Number of Filter Slots:</source>
        <translation>滤镜孔位数：</translation>
    </message>
    <message>
        <source>Filter Setup</source>
        <translation>滤镜设置</translation>
    </message>
    <message>
        <source>Pos</source>
        <translation>孔位</translation>
    </message>
    <message>
        <source>Filter Name</source>
        <translation>滤镜名称</translation>
    </message>
    <message>
        <source>Detect CFW</source>
        <translation>检测滤镜轮</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>CFW is disconnected or is being initialized!
(Note:Part of the camera model has no detect CFW function.)</source>
        <translation>滤镜轮未连接或正在初始化！
（注意：部分相机型号没有检测滤镜轮的功能。）</translation>
    </message>
</context>
<context>
    <name>CameraChooser</name>
    <message>
        <source>Camera Chooser</source>
        <translation>选择相机</translation>
    </message>
    <message>
        <source>Select the type of camera you have.</source>
        <translation>请选择相机类型。</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>无相机</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click the logo to learn more about KAVRIN.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;点击标志了解 KAVRIN 的更多信息。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Camera Connect Failure!</source>
        <translation>相机连接失败！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>相机初始化失败！</translation>
    </message>
    <message>
        <source>Camera can not connect as init failure!</source>
        <translation>相机初始化失败，无法连接！</translation>
    </message>
</context>
<context>
    <name>DarkFrameTool</name>
    <message>
        <source>Capture Dark Frame Tool</source>
        <translation>暗场拍摄工具</translation>
    </message>
    <message>
        <source>Filter Wheel Black Hole</source>
        <translation>滤镜轮遮光孔位</translation>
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
        <translation>常用增益</translation>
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
        <translation>常用曝光时间</translation>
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
        <translation>开始拍摄</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The plan file %1 can not be written in the working folder.</source>
        <translation>无法在工作文件夹中写入计划文件 %1。</translation>
    </message>
</context>
<context>
    <name>ExecutePlanTable</name>
    <message>
        <source>Forced To Stop Planner</source>
        <translation>已强制停止拍摄计划</translation>
    </message>
    <message>
        <source>Camera not support CFW, cannot run CFW to </source>
        <translation>相机不支持滤镜轮，无法转到 </translation>
    </message>
    <message>
        <source>The filter wheel has no slot %1, Planner will be Forced To Stop!</source>
        <translation>滤镜轮没有孔位 %1，拍摄计划将被强制停止！</translation>
    </message>
    <message>
        <source>The filter wheel did not reach slot %1, Planner will be Forced To Stop!</source>
        <translation>滤镜轮未到达孔位 %1，拍摄计划将被强制停止！</translation>
    </message>
    <message>
        <source>Camera Not Support Binning </source>
        <translation>相机不支持此像素合并 </translation>
    </message>
    <message>
        <source>, Planner will be Forced To Stop!</source>
        <translation>，拍摄计划将被强制停止！</translation>
    </message>
    <message>
        <source>Free:</source>
        <translation>可用：</translation>
    </message>
    <message>
        <source>Can not write the file </source>
        <translation>无法写入文件 </translation>
    </message>
    <message>
        <source>Capture...</source>
        <translation>正在拍摄...</translation>
    </message>
    <message>
        <source>Stopped: a file could not be written</source>
        <translation>已停止：无法写入文件</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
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
        <translation>校准帧</translation>
    </message>
    <message>
        <source>ChipTemperature</source>
        <translation>芯片温度</translation>
    </message>
    <message>
        <source>SensorChamberCyclePUMP ON</source>
        <translation>SensorChamberCyclePUMP ON</translation>
    </message>
    <message>
        <source>Advantage Setting</source>
        <translation>高级设置</translation>
    </message>
    <message>
        <source>Advanced Setting</source>
        <translation>高级设置</translation>
    </message>
    <message>
        <source>USBTraffic</source>
        <translation>USB 流量</translation>
    </message>
    <message>
        <source>TEC Over Voltage Protect</source>
        <translation>TEC 过压保护</translation>
    </message>
    <message>
        <source>Enable GPS</source>
        <translation>启用 GPS</translation>
    </message>
    <message>
        <source>Use Slowest Download</source>
        <translation>使用最慢下载速度</translation>
    </message>
    <message>
        <source>Signal Clamp</source>
        <translation>信号钳位</translation>
    </message>
    <message>
        <source>Oversan Calibration</source>
        <translation>过扫描校准</translation>
    </message>
    <message>
        <source>Corrected Constant</source>
        <translation>校正常数</translation>
    </message>
    <message>
        <source>Calibrate FPN</source>
        <translation>校准 FPN</translation>
    </message>
    <message>
        <source>Chip Temperature</source>
        <translation>芯片温度</translation>
    </message>
    <message>
        <source>Shutter Motor Heating</source>
        <translation>快门电机加热</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>禁用</translation>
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
        <translation>传感器腔循环泵</translation>
    </message>
    <message>
        <source>Auto Turn OFF After 5 mins</source>
        <translation>5 分钟后自动关闭</translation>
    </message>
    <message>
        <source>GlobalReset</source>
        <translation>全局复位</translation>
    </message>
    <message>
        <source>Enable GlobalReset</source>
        <translation>启用全局复位</translation>
    </message>
    <message>
        <source>FineTone</source>
        <translation>微调</translation>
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
        <translation>保存微调值</translation>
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
        <translation>宽度</translation>
    </message>
    <message>
        <source>View SHP(uncheck,view SHD)</source>
        <translation>查看 SHP（取消勾选则查看 SHD）</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>Enable Trig-In</source>
        <translation>启用触发输入</translation>
    </message>
    <message>
        <source>Enable Trig-Out</source>
        <translation>启用触发输出</translation>
    </message>
    <message>
        <source>Note:KVZ3 &amp; KVZ3PRO can only
use In or Out at the same time.</source>
        <translation>注意：KVZ3 &amp; KVZ3PRO 同一时间
只能使用输入或输出之一。</translation>
    </message>
    <message>
        <source>ReTrain</source>
        <translation>重新训练</translation>
    </message>
    <message>
        <source>Train out put</source>
        <translation>训练输出</translation>
    </message>
    <message>
        <source>ULVO</source>
        <translation>ULVO</translation>
    </message>
    <message>
        <source>Sensor ULVO Satus</source>
        <translation>传感器 ULVO 状态</translation>
    </message>
    <message>
        <source>Get Flash Code</source>
        <translation>读取闪存代码</translation>
    </message>
    <message>
        <source>Reset Flash Code</source>
        <translation>重置闪存代码</translation>
    </message>
    <message>
        <source>Write Error To Flash</source>
        <translation>将错误写入闪存</translation>
    </message>
    <message>
        <source>Erase Flash</source>
        <translation>擦除闪存</translation>
    </message>
    <message>
        <source>Debug D3</source>
        <translation>调试 D3</translation>
    </message>
    <message>
        <source>ULVO status</source>
        <translation>ULVO 状态</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Is Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Timer Temperature</source>
        <translation>定时温度</translation>
    </message>
</context>
<context>
    <name>FitHeader</name>
    <message>
        <source>Fit Header</source>
        <translation>FIT 头信息</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>DataType</source>
        <translation>数据类型</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Key Name :</source>
        <translation>关键字名称：</translation>
    </message>
    <message>
        <source>Value :</source>
        <translation>值：</translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>类型：</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>双精度</translation>
    </message>
    <message>
        <source>String</source>
        <translation>字符串</translation>
    </message>
    <message>
        <source>Logical</source>
        <translation>逻辑</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>关键字</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>The keyword %1 describes the image itself and cannot be added.</source>
        <translation>关键字 %1 描述图像本身，不能添加。</translation>
    </message>
</context>
<context>
    <name>FrameToolCal</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>暗场</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>平场</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>偏置场</translation>
    </message>
    <message>
        <source>Frame Calibration</source>
        <translation>帧校准</translation>
    </message>
    <message>
        <source>Dark Calibration</source>
        <translation>暗场校准</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Can not read dark FIT file</source>
        <translation>无法读取暗场 FIT 文件</translation>
    </message>
    <message>
        <source>Can not read flat FIT file</source>
        <translation>无法读取平场 FIT 文件</translation>
    </message>
    <message>
        <source>Can not read bias FIT file</source>
        <translation>无法读取偏置场 FIT 文件</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>FITS Files(*.fit *.fits)</source>
        <translation>FITS 文件(*.fit *.fits)</translation>
    </message>
</context>
<context>
    <name>FrameToolCapCal</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Frame Number</source>
        <translation>帧数</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>暗场</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>平场</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>偏置场</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>开始拍摄</translation>
    </message>
    <message>
        <source>Open Save Dir</source>
        <translation>打开保存目录</translation>
    </message>
    <message>
        <source>Note:
1.Before capture please setup proper parameters or CFW position.
2.If capturing dark frame,please cover the len cap.</source>
        <translation>注意：
1. 拍摄前请设置合适的参数或滤镜轮位置。
2. 拍摄暗场时，请盖上镜头盖。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Has no images be saved!</source>
        <translation>尚未保存任何图像！</translation>
    </message>
    <message>
        <source>No live frame arrived; the calibration capture was not started.</source>
        <translation>未收到实时帧；校准帧拍摄未开始。</translation>
    </message>
    <message>
        <source>The live stream stopped; the calibration capture was ended.</source>
        <translation>实时流已停止；校准帧拍摄已结束。</translation>
    </message>
    <message>
        <source>The live frames stopped coming; the calibration capture was ended.</source>
        <translation>实时帧已中断；校准帧拍摄已结束。</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Open Video</source>
        <translation>打开视频</translation>
    </message>
    <message>
        <source>Connect to Single</source>
        <translation>以单帧模式连接</translation>
    </message>
    <message>
        <source>Connect to Live</source>
        <translation>以实时模式连接</translation>
    </message>
    <message>
        <source>Open Saved Folder</source>
        <translation>打开已保存的文件夹</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>保存 FIT</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>保存 BMP</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>保存 JPG</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>保存 PNG</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>保存 TIF</translation>
    </message>
    <message>
        <source>FIT Header Editor</source>
        <translation>FIT 头信息编辑器</translation>
    </message>
    <message>
        <source>Ignore Overscan Area</source>
        <translation>忽略过扫描区</translation>
    </message>
    <message>
        <source>Overscan Calibration</source>
        <translation>过扫描校准</translation>
    </message>
    <message>
        <source>Save THP File</source>
        <translation>保存 THP 文件</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Show Plan Table</source>
        <translation>显示计划表</translation>
    </message>
    <message>
        <source>Batch Process</source>
        <translation>批量处理</translation>
    </message>
    <message>
        <source>Noise Analyse</source>
        <translation>噪声分析</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>常用设置</translation>
    </message>
    <message>
        <source>GPS Control</source>
        <translation>GPS 控制</translation>
    </message>
    <message>
        <source>PHD Link</source>
        <translation>PHD 连接</translation>
    </message>
    <message>
        <source>CapCalibration</source>
        <translation>拍摄校准帧</translation>
    </message>
    <message>
        <source>FrameCalibration</source>
        <translation>帧校准</translation>
    </message>
    <message>
        <source>Temp Control</source>
        <translation>温度控制</translation>
    </message>
    <message>
        <source>Filter Wheel Control</source>
        <translation>滤镜轮控制</translation>
    </message>
    <message>
        <source>Fit Window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>France</source>
        <translation>法语</translation>
    </message>
    <message>
        <source>Spain</source>
        <translation>西班牙语</translation>
    </message>
    <message>
        <source>Russia</source>
        <translation>俄语</translation>
    </message>
    <message>
        <source>Germany</source>
        <translation>德语</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>测试模式</translation>
    </message>
    <message>
        <source>Test Guid</source>
        <translation>测试导星</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>TechnicalSupport</source>
        <translation>技术支持</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>相机</translation>
    </message>
    <message>
        <source>Planner</source>
        <translation>拍摄计划</translation>
    </message>
    <message>
        <source>Image Process</source>
        <translation>图像处理</translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation>相机设置</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
</context>
<context>
    <name>ManagementMenu</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>  Preview</source>
        <translation>  预览</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>偏置</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>曝光</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>十字线</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圆圈</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>  Focus</source>
        <translation>  对焦</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>对焦</translation>
    </message>
    <message>
        <source>  Capture</source>
        <translation>  拍摄</translation>
    </message>
    <message>
        <source>ReadMode</source>
        <translation>读出模式</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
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
        <translation>高速模式</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>拍摄</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>  Save Image</source>
        <translation>  保存图像</translation>
    </message>
    <message>
        <source>Open Save Folder</source>
        <translation>打开保存文件夹</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>快照</translation>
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
        <translation>开始拍摄</translation>
    </message>
    <message>
        <source>AVI</source>
        <translation>AVI</translation>
    </message>
    <message>
        <source>  Image Format</source>
        <translation>  图像格式</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
    <message>
        <source>Bits</source>
        <translation>位深</translation>
    </message>
    <message>
        <source>  Camera Setup</source>
        <translation>  相机设置</translation>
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
        <translation>20~60 分钟</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>流量</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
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
        <translation>  图像设置</translation>
    </message>
    <message>
        <source>WB.Red</source>
        <translation>WB.红</translation>
    </message>
    <message>
        <source>WB.Green</source>
        <translation>WB.绿</translation>
    </message>
    <message>
        <source>WB.Blue</source>
        <translation>WB.蓝</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>伽马</translation>
    </message>
    <message>
        <source>  Screen View</source>
        <translation>  屏幕视图</translation>
    </message>
    <message>
        <source>StartX</source>
        <translation>起点 X</translation>
    </message>
    <message>
        <source>StartY</source>
        <translation>起点 Y</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>  Histogram</source>
        <translation>  直方图</translation>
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
        <translation>粗调</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>自动</translation>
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
        <translation>警告</translation>
    </message>
    <message>
        <source>Camera thread did not stop; the camera was not re-opened.</source>
        <translation>相机线程未停止；相机未重新打开。</translation>
    </message>
    <message>
        <source>GetKAVRINEffectiveArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINEffectiveArea() 失败（%1 %2 %3 %4 %5 %6）！</translation>
    </message>
    <message>
        <source>GetKAVRINOverScanArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINOverScanArea() 失败（%1 %2 %3 %4 %5 %6）！</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>微调</translation>
    </message>
    <message>
        <source>Live stream did not stop; the change was not applied</source>
        <translation>实时流未停止；更改未生效</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Camera switch read/bin/format mode failed!</source>
        <translation>相机切换读出/合并/格式模式失败！</translation>
    </message>
    <message>
        <source>Camera reset parameters failed!</source>
        <translation>相机重置参数失败！</translation>
    </message>
    <message>
        <source>Camera switch reset parameters failed!</source>
        <translation>相机切换时重置参数失败！</translation>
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
        <translation>WebSocket 服务器：%1 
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
        <translation>套接字错误：%1 
</translation>
    </message>
    <message>
        <source>Error msg: %1 
</source>
        <translation>错误消息：%1 
</translation>
    </message>
    <message>
        <source>JsonDocument Error 
</source>
        <translation>JSON 文档错误 
</translation>
    </message>
    <message>
        <source>error: [%1] from [%2]</source>
        <translation>错误：[%1] 来自 [%2]</translation>
    </message>
    <message>
        <source>test return: %1 %2</source>
        <translation>测试返回：%1 %2</translation>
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
        <translation>保持连接 
</translation>
    </message>
    <message>
        <source>CMD code Error code = [%1]</source>
        <translation>命令代码错误，代码 = [%1]</translation>
    </message>
</context>
<context>
    <name>PHDLink</name>
    <message>
        <source>PHD Link</source>
        <translation>PHD 连接</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>During Downlaod</source>
        <translation>正在下载</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>活动</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Connection OK</source>
        <translation>连接正常</translation>
    </message>
    <message>
        <source>Dither Setting</source>
        <translation>抖动设置</translation>
    </message>
    <message>
        <source>No Dither</source>
        <translation>不抖动</translation>
    </message>
    <message>
        <source>Small Dither</source>
        <translation>小幅抖动</translation>
    </message>
    <message>
        <source>Medium Dither</source>
        <translation>中幅抖动</translation>
    </message>
    <message>
        <source>High Dither</source>
        <translation>大幅抖动</translation>
    </message>
    <message>
        <source>Very High Dither</source>
        <translation>很大幅抖动</translation>
    </message>
    <message>
        <source>Extreme Dither</source>
        <translation>极大幅抖动</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.1</source>
        <translation>稳定于 &lt; 0.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.2</source>
        <translation>稳定于 &lt; 0.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.3</source>
        <translation>稳定于 &lt; 0.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.4</source>
        <translation>稳定于 &lt; 0.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.5</source>
        <translation>稳定于 &lt; 0.5</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.6</source>
        <translation>稳定于 &lt; 0.6</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.7</source>
        <translation>稳定于 &lt; 0.7</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.8</source>
        <translation>稳定于 &lt; 0.8</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.9</source>
        <translation>稳定于 &lt; 0.9</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.0</source>
        <translation>稳定于 &lt; 1.0</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.1</source>
        <translation>稳定于 &lt; 1.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.2</source>
        <translation>稳定于 &lt; 1.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.3</source>
        <translation>稳定于 &lt; 1.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.4</source>
        <translation>稳定于 &lt; 1.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.5</source>
        <translation>稳定于 &lt; 1.5</translation>
    </message>
    <message>
        <source>Dither Level</source>
        <translation>抖动幅度</translation>
    </message>
    <message>
        <source>Settle Range</source>
        <translation>稳定范围</translation>
    </message>
    <message>
        <source>Test ControlDither</source>
        <translation>测试抖动控制</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>No Connection</source>
        <translation>未连接</translation>
    </message>
</context>
<context>
    <name>Planner</name>
    <message>
        <source>Planner</source>
        <translation>拍摄计划</translation>
    </message>
    <message>
        <source>Force Stop</source>
        <translation>强制停止</translation>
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
        <translation>使用</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
    <message>
        <source>ExpTime(s)</source>
        <translation>曝光(s)</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>重复</translation>
    </message>
    <message>
        <source>CFW</source>
        <translation>滤镜轮</translation>
    </message>
    <message>
        <source>Delay(s)</source>
        <translation>延时(s)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>Avg</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>SubBlack</source>
        <translation>减暗场</translation>
    </message>
    <message>
        <source>SubBias</source>
        <translation>减偏置</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>添加行</translation>
    </message>
    <message>
        <source>Save Table</source>
        <translation>保存计划</translation>
    </message>
    <message>
        <source>Load Table</source>
        <translation>载入计划</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:12pt;&quot;&gt;&lt;p style=&quot;margin:0px;&quot;&gt;FileName&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:12pt;&quot;&gt;&lt;p style=&quot;margin:0px;&quot;&gt;FileName&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>清空</translation>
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
        <translation>开始</translation>
    </message>
    <message>
        <source>Capture DarkFrame</source>
        <translation>拍摄暗场</translation>
    </message>
    <message>
        <source>High Readout Speed</source>
        <translation>高速读出</translation>
    </message>
    <message>
        <source>Color Wheel Loop</source>
        <translation>滤镜轮循环</translation>
    </message>
    <message>
        <source>No Task</source>
        <translation>无任务</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>High Readout Speed will increase readout noise,Please confirm before capture</source>
        <translation>高速读出会增加读出噪声，拍摄前请确认</translation>
    </message>
    <message>
        <source>This is dark frame capture.The shutter will not open during exposuring,Please confirm before capture</source>
        <translation>这是暗场拍摄，曝光期间快门不会打开，拍摄前请确认</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Capture Bias image done. Please uncover the lens cap!</source>
        <translation>偏置场拍摄完成，请取下镜头盖！</translation>
    </message>
    <message>
        <source>ForceSTOP</source>
        <translation>强制停止</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>*.PLN</source>
        <translation>*.PLN</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>bad file format!</source>
        <translation>文件格式错误！</translation>
    </message>
    <message>
        <source>The plan file has %1 rows; only the first %2 are loaded.</source>
        <translation>计划文件有 %1 行，只载入了前 %2 行。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>This folder can not be writen,Please select another folder!</source>
        <translation>此文件夹无法写入，请选择其他文件夹！</translation>
    </message>
    <message>
        <source>No found Bias image, will capture Bias image at first. Please cover the lens cap!</source>
        <translation>未找到偏置场图像，将先拍摄偏置场。请盖上镜头盖！</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>开始</translation>
    </message>
</context>
<context>
    <name>ReadMode</name>
    <message>
        <source>ReadMode</source>
        <translation>读出模式</translation>
    </message>
    <message>
        <source>ReadMode Setting</source>
        <translation>读出模式设置</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>读出模式</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>峰值强度</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Focus Assistant</source>
        <translation>对焦助手</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>Thermal</source>
        <translation>热成像</translation>
    </message>
    <message>
        <source>False</source>
        <translation>伪彩色</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>反色</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Close TARVO</source>
        <translation>关闭 TARVO</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure wanted to exit?</source>
        <translation>警告：有任务正在运行，确定要退出吗？</translation>
    </message>
    <message>
        <source>The last exposure is still being finished</source>
        <translation>上一次曝光尚未结束</translation>
    </message>
    <message>
        <source>The camera is still reading the last frame</source>
        <translation>相机仍在读出上一帧</translation>
    </message>
    <message>
        <source>No frame buffers for this camera; connect it again</source>
        <translation>此相机没有帧缓冲区；请重新连接</translation>
    </message>
    <message>
        <source>Exposuring...</source>
        <translation>正在曝光...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>正在下载...</translation>
    </message>
    <message>
        <source>No frame from the camera; the exposure was cancelled</source>
        <translation>相机未返回图像；已取消曝光</translation>
    </message>
    <message>
        <source>IDLE</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>can not verify flash</source>
        <translation>无法校验闪存</translation>
    </message>
    <message>
        <source>Camera [%1] Flash Error</source>
        <translation>相机 [%1] 闪存错误</translation>
    </message>
    <message>
        <source>Camera [%1] may not able to achieve maximum cooling power</source>
        <translation>相机 [%1] 可能无法达到最大制冷功率</translation>
    </message>
    <message>
        <source>TARVO[</source>
        <translation>TARVO[</translation>
    </message>
    <message>
        <source>Disconnect Camera</source>
        <translation>断开相机</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure you want to disconnect?</source>
        <translation>警告：有任务正在运行，确定要断开连接吗？</translation>
    </message>
    <message>
        <source>Camera thread did not stop; reconnect after it ends</source>
        <translation>相机线程未停止；请在其结束后重新连接</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Not Found KAVRIN Devices!</source>
        <translation>未找到 KAVRIN 设备！</translation>
    </message>
    <message>
        <source>Camera connection failed!</source>
        <translation>相机连接失败！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>相机初始化失败！</translation>
    </message>
    <message>
        <source>APPVERSION:</source>
        <translation>软件版本：</translation>
    </message>
    <message>
        <source>Can not get max frame length,Please contact the developer!</source>
        <translation>无法获取最大帧长度，请联系开发者！</translation>
    </message>
    <message>
        <source>Not enough memory for the camera&apos;s frames!</source>
        <translation>内存不足，无法存放相机图像！</translation>
    </message>
    <message>
        <source>UDP return: %1</source>
        <translation>UDP 返回：%1</translation>
    </message>
    <message>
        <source>Client Error msg: %1</source>
        <translation>客户端错误消息：%1</translation>
    </message>
    <message>
        <source>Client Find Server : %1  %2</source>
        <translation>客户端找到服务器：%1  %2</translation>
    </message>
    <message>
        <source>Ip V4 convert error  %1</source>
        <translation>IPv4 转换错误  %1</translation>
    </message>
    <message>
        <source>Ip V4 convert ok  %1</source>
        <translation>IPv4 转换成功  %1</translation>
    </message>
    <message>
        <source>ws://%1:%2</source>
        <translation>ws://%1:%2</translation>
    </message>
    <message>
        <source>env: %1  %2</source>
        <translation>命令：%1  %2</translation>
    </message>
    <message>
        <source>the capture folder cannot be made</source>
        <translation>无法创建拍摄文件夹</translation>
    </message>
    <message>
        <source>the FITS file could not be written</source>
        <translation>无法写入 FITS 文件</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>Snapshot not saved: %1</source>
        <translation>快照未保存：%1</translation>
    </message>
    <message>
        <source>Calibration series ended: the frame does not fit</source>
        <translation>校准帧序列已结束：帧尺寸不匹配</translation>
    </message>
    <message>
        <source>Calibration frame not saved: %1</source>
        <translation>校准帧未保存：%1</translation>
    </message>
    <message>
        <source>Snapshot not saved: the live stream stopped</source>
        <translation>快照未保存：实时流已停止</translation>
    </message>
    <message>
        <source>Calibration series ended: the live stream stopped</source>
        <translation>校准帧序列已结束：实时流已停止</translation>
    </message>
    <message>
        <source>Live thread did not stop; reconnect after it ends</source>
        <translation>实时线程未停止；请在其结束后重新连接</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Dark frame required,Please cover the camera OR Chose the right filter wheel hole!</source>
        <translation>需要拍摄暗场，请遮住相机或选择正确的滤镜轮孔位！</translation>
    </message>
    <message>
        <source>Go Focus Center</source>
        <translation>转到对焦中心</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>保存 FIT</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>保存 BMP</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>保存 JPG</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>保存 PNG</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>保存 TIF</translation>
    </message>
    <message>
        <source>Open Last Saved Folder</source>
        <translation>打开上次保存的文件夹</translation>
    </message>
    <message>
        <source>Offset is too low,Please increase the offset!</source>
        <translation>偏置过低，请提高偏置！</translation>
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
        <translation>相机拒绝了%1 %2</translation>
    </message>
    <message>
        <source>The camera reported no frame size; the exposure was not started</source>
        <translation>相机未报告画面尺寸；曝光未开始</translation>
    </message>
    <message>
        <source>The camera refused the binning %1x%2; the exposure was not started</source>
        <translation>相机拒绝了像素合并 %1x%2；曝光未开始</translation>
    </message>
    <message>
        <source>The camera refused the region %1, %2, %3 x %4; the exposure was not started</source>
        <translation>相机拒绝了区域 %1, %2, %3 x %4；曝光未开始</translation>
    </message>
    <message>
        <source>The camera refused the exposure time of %1 ms; the exposure was not started</source>
        <translation>相机拒绝了 %1 ms 的曝光时间；曝光未开始</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>offset</source>
        <translation>偏置</translation>
    </message>
    <message>
        <source>Exposure stopped: no frame</source>
        <translation>曝光已停止：无图像</translation>
    </message>
    <message>
        <source>Frame failed: no frame from the camera</source>
        <translation>图像失败：相机未传回图像</translation>
    </message>
    <message>
        <source>Image Files(*.fit)</source>
        <translation>图像文件(*.fit)</translation>
    </message>
    <message>
        <source>Image Files(*.bmp)</source>
        <translation>图像文件(*.bmp)</translation>
    </message>
    <message>
        <source>Image Files(*.jpg)</source>
        <translation>图像文件(*.jpg)</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>图像文件(*.png)</translation>
    </message>
    <message>
        <source>Image Files(*.tif)</source>
        <translation>图像文件(*.tif)</translation>
    </message>
    <message>
        <source>no frame to save</source>
        <translation>没有可保存的图像</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The image was not saved: %1</source>
        <translation>图像未保存: %1</translation>
    </message>
    <message>
        <source>The selection folder&apos;s name has problem and can not be saved there. Please change another folder!</source>
        <translation>所选文件夹名称有问题，无法保存到该处。请更换其他文件夹！</translation>
    </message>
    <message>
        <source>Has no images or videos be saved!</source>
        <translation>尚未保存任何图像或视频！</translation>
    </message>
    <message>
        <source>The folder could not be opened: %1</source>
        <translation>无法打开文件夹: %1</translation>
    </message>
    <message>
        <source>Recording ended: the live stream stopped</source>
        <translation>录制已结束: 实时流已停止</translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation>停止拍摄</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>开始拍摄</translation>
    </message>
    <message>
        <source>Saved %1 (%2 frames)</source>
        <translation>已保存 %1（%2 帧）</translation>
    </message>
    <message>
        <source>Recording stopped: the live frame cannot be recorded</source>
        <translation>录制已停止: 该实时帧无法录制</translation>
    </message>
    <message>
        <source>Recording stopped: the capture folder cannot be made</source>
        <translation>录制已停止: 无法创建拍摄文件夹</translation>
    </message>
    <message>
        <source>The video file could not be opened: %1</source>
        <translation>无法打开视频文件: %1</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>正在录制 %1</translation>
    </message>
    <message>
        <source>Recording stopped: the frame size changed</source>
        <translation>录制已停止: 帧尺寸已改变</translation>
    </message>
    <message>
        <source>Recording stopped: the frame could not be written</source>
        <translation>录制已停止: 无法写入帧</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation>打开视频</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>AVI Files(*.avi)</source>
        <translation>AVI 文件(*.avi)</translation>
    </message>
    <message>
        <source>Close Video</source>
        <translation>关闭视频</translation>
    </message>
    <message>
        <source>Snapshot not taken: a calibration capture is running</source>
        <translation>未拍摄快照：校准帧采集正在进行</translation>
    </message>
    <message>
        <source>Recording ended: a calibration capture started</source>
        <translation>录像已结束：校准帧采集已开始</translation>
    </message>
    <message>
        <source>Snapshot not saved: a calibration capture started</source>
        <translation>快照未保存：校准帧采集已开始</translation>
    </message>
    <message>
        <source>Recording not started: a calibration capture is running</source>
        <translation>未开始录像：校准帧采集正在进行</translation>
    </message>
</context>
<context>
    <name>TechnicalSupport</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>SCAN</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>CONNECT</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>DISCONNECT</source>
        <translation>断开</translation>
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
        <translation>硬件</translation>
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
        <translation>在 TARVO_QT 内直接调用 Libusb API</translation>
    </message>
    <message>
        <source>Scan Device</source>
        <translation>扫描设备</translation>
    </message>
    <message>
        <source>Open Device</source>
        <translation>打开设备</translation>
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
        <translation>厂商请求读取</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>请求</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>索引</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>VendReq Write</source>
        <translation>厂商请求写入</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>libusbbulk read</source>
        <translation>libusb 批量读取</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>端点</translation>
    </message>
    <message>
        <source>Close Device</source>
        <translation>关闭设备</translation>
    </message>
    <message>
        <source>Libusb in KAVRIN SDK</source>
        <translation>KAVRIN SDK 中的 Libusb</translation>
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
        <translation>清除</translation>
    </message>
    <message>
        <source>The camera is in use by the main window: disconnect it there first.</source>
        <translation>相机正被主窗口使用：请先在主窗口中断开连接。</translation>
    </message>
</context>
<context>
    <name>TempControl</name>
    <message>
        <source>Temperature Control</source>
        <translation>温度控制</translation>
    </message>
    <message>
        <source>TEC OFF</source>
        <translation>TEC 关闭</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Auto Control</source>
        <translation>自动控制</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <source>9.8%</source>
        <translation>9.8%</translation>
    </message>
    <message>
        <source>Temp</source>
        <translation>温度</translation>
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
        <translation>气压</translation>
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
        <translation>湿度</translation>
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
        <translation>对话框</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>GPS Mode</source>
        <translation>GPS 模式</translation>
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
        <translation>LED 校准</translation>
    </message>
    <message>
        <source>LED Cal</source>
        <translation>LED 校准</translation>
    </message>
    <message>
        <source>Start Pos</source>
        <translation>起始位置</translation>
    </message>
    <message>
        <source>End Pos</source>
        <translation>结束位置</translation>
    </message>
    <message>
        <source>GPS Info</source>
        <translation>GPS 信息</translation>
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
        <translation>频率校准</translation>
    </message>
    <message>
        <source>GPS Freq</source>
        <translation>GPS 频率</translation>
    </message>
    <message>
        <source>Slave</source>
        <translation>从机</translation>
    </message>
    <message>
        <source>Slave Mode</source>
        <translation>从机模式</translation>
    </message>
    <message>
        <source>Set UTC
&amp;&amp;
ExpTime</source>
        <translation>设置 UTC
&amp;&amp;
曝光时间</translation>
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
        <translation>GPS 原始数据</translation>
    </message>
    <message>
        <source>Only KVZ2/KVZ1 can show GPS raw data. </source>
        <translation>仅 KVZ2/KVZ1 可显示 GPS 原始数据。 </translation>
    </message>
</context>
</TS>
