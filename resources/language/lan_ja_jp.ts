<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>TARVO_Qt </source>
        <translation>TARVO_Qt </translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:</source>
        <translation>KAVRIN SDK バージョン:</translation>
    </message>
    <message>
        <source>Release on </source>
        <translation>リリース日 </translation>
    </message>
    <message>
        <source>TARVO_Qt %1</source>
        <translation>TARVO_Qt %1</translation>
    </message>
    <message>
        <source>Release on %1</source>
        <translation>リリース日 %1</translation>
    </message>
    <message>
        <source>with KAVRIN SDK Version:%1-%2-%3-%4</source>
        <translation>KAVRIN SDK バージョン:%1-%2-%3-%4</translation>
    </message>
    <message>
        <source>Copyright (C) KAVRIN Astro Imaging. All rights reserved.</source>
        <translation>Copyright (C) KAVRIN Astro Imaging. All rights reserved.</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: https://www.kavrin.example</source>
        <translation>KAVRIN ウェブサイト: https://www.kavrin.example</translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: https://forum.kavrin.example</source>
        <translation>KAVRIN フォーラム: https://forum.kavrin.example</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Thanks these people who give us help:</source>
        <translation>ご協力いただいた皆様に感謝します:</translation>
    </message>
    <message>
        <source>Japanese translation: the TARVO user community</source>
        <translation>日本語翻訳: TARVO ユーザーコミュニティ</translation>
    </message>
    <message>
        <source>KAVRIN WebSite: </source>
        <translation>KAVRIN ウェブサイト: </translation>
    </message>
    <message>
        <source>KAVRIN Discuss Forum: </source>
        <translation>KAVRIN フォーラム: </translation>
    </message>
</context>
<context>
    <name>CFWControl</name>
    <message>
        <source>Filter Wheel Control</source>
        <translation>フィルターホイール制御</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>セットアップ</translation>
    </message>
    <message>
        <source>Set Position:</source>
        <translation>位置を設定:</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Moving ...</source>
        <translation>移動中...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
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
        <translation>フィルターホイール設定</translation>
    </message>
    <message>
        <source>Filter Wheel Settings</source>
        <translation>フィルターホイール設定</translation>
    </message>
    <message>
        <source>Number of Filter Slots:</source>
        <translation>フィルタースロット数:</translation>
    </message>
    <message>
        <source>Filter Setup</source>
        <translation>フィルター設定</translation>
    </message>
    <message>
        <source>Pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Filter Name</source>
        <translation>フィルター名</translation>
    </message>
    <message>
        <source>Detect CFW</source>
        <translation>ホイール検出</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>CFW is disconnected or is being initialized!
(Note:Part of the camera model has no detect CFW function.)</source>
        <translation>フィルターホイールが未接続か初期化中です！
（注意: 一部のカメラ機種にはフィルターホイール検出機能がありません。）</translation>
    </message>
</context>
<context>
    <name>CameraChooser</name>
    <message>
        <source>Camera Chooser</source>
        <translation>カメラの選択</translation>
    </message>
    <message>
        <source>Select the type of camera you have.</source>
        <translation>カメラを選択してください。</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>カメラなし</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>モード</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Click the logo to learn more about KAVRIN.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ロゴをクリックして KAVRIN の詳細へ&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Camera Connect Failure!</source>
        <translation>カメラの接続に失敗しました！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>カメラの初期化に失敗しました！</translation>
    </message>
    <message>
        <source>Camera can not connect as init failure!</source>
        <translation>初期化に失敗したため、カメラに接続できません！</translation>
    </message>
</context>
<context>
    <name>DarkFrameTool</name>
    <message>
        <source>Capture Dark Frame Tool</source>
        <translation>ダーク撮影ツール</translation>
    </message>
    <message>
        <source>Filter Wheel Black Hole</source>
        <translation>フィルターホイール遮光スロット</translation>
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
        <translation>よく使うゲイン</translation>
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
        <translation>よく使う露出時間</translation>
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
        <translation>撮影開始</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The plan file %1 can not be written in the working folder.</source>
        <translation>作業フォルダーに計画ファイル %1 を書き込めません。</translation>
    </message>
</context>
<context>
    <name>ExecutePlanTable</name>
    <message>
        <source>Forced To Stop Planner</source>
        <translation>撮影計画を強制停止しました</translation>
    </message>
    <message>
        <source>Camera not support CFW, cannot run CFW to </source>
        <translation>カメラはフィルターホイールに対応していないため、移動できません: </translation>
    </message>
    <message>
        <source>The filter wheel has no slot %1, Planner will be Forced To Stop!</source>
        <translation>フィルターホイールにスロット %1 はありません。撮影計画を強制停止します！</translation>
    </message>
    <message>
        <source>The filter wheel did not reach slot %1, Planner will be Forced To Stop!</source>
        <translation>フィルターホイールがスロット %1 に到達しません。撮影計画を強制停止します！</translation>
    </message>
    <message>
        <source>Camera Not Support Binning </source>
        <translation>カメラはこのビニングに対応していません </translation>
    </message>
    <message>
        <source>, Planner will be Forced To Stop!</source>
        <translation>、撮影計画を強制停止します！</translation>
    </message>
    <message>
        <source>Free:</source>
        <translation>空き:</translation>
    </message>
    <message>
        <source>Can not write the file </source>
        <translation>ファイルを書き込めません </translation>
    </message>
    <message>
        <source>Capture...</source>
        <translation>撮影中...</translation>
    </message>
    <message>
        <source>Stopped: a file could not be written</source>
        <translation>停止: ファイルを書き込めませんでした</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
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
        <translation>フレーム較正</translation>
    </message>
    <message>
        <source>ChipTemperature</source>
        <translation>チップ温度</translation>
    </message>
    <message>
        <source>SensorChamberCyclePUMP ON</source>
        <translation>SensorChamberCyclePUMP ON</translation>
    </message>
    <message>
        <source>Advantage Setting</source>
        <translation>詳細設定</translation>
    </message>
    <message>
        <source>Advanced Setting</source>
        <translation>詳細設定</translation>
    </message>
    <message>
        <source>USBTraffic</source>
        <translation>USB 帯域</translation>
    </message>
    <message>
        <source>TEC Over Voltage Protect</source>
        <translation>TEC 過電圧保護</translation>
    </message>
    <message>
        <source>Enable GPS</source>
        <translation>GPS を有効化</translation>
    </message>
    <message>
        <source>Use Slowest Download</source>
        <translation>最低速でダウンロード</translation>
    </message>
    <message>
        <source>Signal Clamp</source>
        <translation>信号クランプ</translation>
    </message>
    <message>
        <source>Oversan Calibration</source>
        <translation>オーバースキャン較正</translation>
    </message>
    <message>
        <source>Corrected Constant</source>
        <translation>補正定数</translation>
    </message>
    <message>
        <source>Calibrate FPN</source>
        <translation>FPN 較正</translation>
    </message>
    <message>
        <source>Chip Temperature</source>
        <translation>チップ温度</translation>
    </message>
    <message>
        <source>Shutter Motor Heating</source>
        <translation>シャッターモーター加熱</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>無効</translation>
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
        <translation>センサー室循環ポンプ</translation>
    </message>
    <message>
        <source>Auto Turn OFF After 5 mins</source>
        <translation>5 分後に自動オフ</translation>
    </message>
    <message>
        <source>GlobalReset</source>
        <translation>グローバルリセット</translation>
    </message>
    <message>
        <source>Enable GlobalReset</source>
        <translation>グローバルリセットを有効化</translation>
    </message>
    <message>
        <source>FineTone</source>
        <translation>微調整</translation>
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
        <translation>微調整値を保存</translation>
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
        <translation>幅</translation>
    </message>
    <message>
        <source>View SHP(uncheck,view SHD)</source>
        <translation>SHP を表示（オフで SHD を表示）</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>トリガー</translation>
    </message>
    <message>
        <source>Enable Trig-In</source>
        <translation>トリガー入力を有効化</translation>
    </message>
    <message>
        <source>Enable Trig-Out</source>
        <translation>トリガー出力を有効化</translation>
    </message>
    <message>
        <source>Note:KVZ3 &amp; KVZ3PRO can only
use In or Out at the same time.</source>
        <translation>注意: KVZ3 &amp; KVZ3PRO は入力と出力を
同時に使用できません。</translation>
    </message>
    <message>
        <source>ReTrain</source>
        <translation>再トレーニング</translation>
    </message>
    <message>
        <source>Train out put</source>
        <translation>トレーニング出力</translation>
    </message>
    <message>
        <source>ULVO</source>
        <translation>ULVO</translation>
    </message>
    <message>
        <source>Sensor ULVO Satus</source>
        <translation>センサー ULVO 状態</translation>
    </message>
    <message>
        <source>Get Flash Code</source>
        <translation>フラッシュコード取得</translation>
    </message>
    <message>
        <source>Reset Flash Code</source>
        <translation>フラッシュコードをリセット</translation>
    </message>
    <message>
        <source>Write Error To Flash</source>
        <translation>エラーをフラッシュに書き込む</translation>
    </message>
    <message>
        <source>Erase Flash</source>
        <translation>フラッシュを消去</translation>
    </message>
    <message>
        <source>Debug D3</source>
        <translation>デバッグ D3</translation>
    </message>
    <message>
        <source>ULVO status</source>
        <translation>ULVO 状態</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>デバッグ</translation>
    </message>
    <message>
        <source>Is Test</source>
        <translation>テスト</translation>
    </message>
    <message>
        <source>Timer Temperature</source>
        <translation>タイマー温度</translation>
    </message>
</context>
<context>
    <name>FitHeader</name>
    <message>
        <source>Fit Header</source>
        <translation>FIT ヘッダー</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>DataType</source>
        <translation>データ型</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Key Name :</source>
        <translation>キー名:</translation>
    </message>
    <message>
        <source>Value :</source>
        <translation>値:</translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>型:</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>倍精度</translation>
    </message>
    <message>
        <source>String</source>
        <translation>文字列</translation>
    </message>
    <message>
        <source>Logical</source>
        <translation>論理</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>キーワード</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>The keyword %1 describes the image itself and cannot be added.</source>
        <translation>キーワード %1 は画像そのものを表すため追加できません。</translation>
    </message>
</context>
<context>
    <name>FrameToolCal</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>フラット</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>バイアス</translation>
    </message>
    <message>
        <source>Frame Calibration</source>
        <translation>フレーム較正</translation>
    </message>
    <message>
        <source>Dark Calibration</source>
        <translation>ダーク較正</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Can not read dark FIT file</source>
        <translation>ダーク FIT ファイルを読み込めません</translation>
    </message>
    <message>
        <source>Can not read flat FIT file</source>
        <translation>フラット FIT ファイルを読み込めません</translation>
    </message>
    <message>
        <source>Can not read bias FIT file</source>
        <translation>バイアス FIT ファイルを読み込めません</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>FITS Files(*.fit *.fits)</source>
        <translation>FITS ファイル(*.fit *.fits)</translation>
    </message>
</context>
<context>
    <name>FrameToolCapCal</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Frame Number</source>
        <translation>フレーム数</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>フラット</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>バイアス</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>撮影開始</translation>
    </message>
    <message>
        <source>Open Save Dir</source>
        <translation>保存フォルダーを開く</translation>
    </message>
    <message>
        <source>Note:
1.Before capture please setup proper parameters or CFW position.
2.If capturing dark frame,please cover the len cap.</source>
        <translation>注意:
1. 撮影前に適切なパラメーターまたはフィルターホイールの位置を設定してください。
2. ダークフレームを撮影するときはレンズキャップをしてください。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Has no images be saved!</source>
        <translation>保存された画像はありません！</translation>
    </message>
    <message>
        <source>No live frame arrived; the calibration capture was not started.</source>
        <translation>ライブフレームが届かないため、較正フレームの撮影を開始しませんでした。</translation>
    </message>
    <message>
        <source>The live stream stopped; the calibration capture was ended.</source>
        <translation>ライブストリームが停止したため、較正フレームの撮影を終了しました。</translation>
    </message>
    <message>
        <source>The live frames stopped coming; the calibration capture was ended.</source>
        <translation>ライブフレームが途絶えたため、較正フレームの撮影を終了しました。</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Open Video</source>
        <translation>動画を開く</translation>
    </message>
    <message>
        <source>Connect to Single</source>
        <translation>シングルフレームで接続</translation>
    </message>
    <message>
        <source>Connect to Live</source>
        <translation>ライブモードで接続</translation>
    </message>
    <message>
        <source>Open Saved Folder</source>
        <translation>保存先フォルダーを開く</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>FIT で保存</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>BMP で保存</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>JPG で保存</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>PNG で保存</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>TIF で保存</translation>
    </message>
    <message>
        <source>FIT Header Editor</source>
        <translation>FIT ヘッダーエディター</translation>
    </message>
    <message>
        <source>Ignore Overscan Area</source>
        <translation>オーバースキャン領域を無視</translation>
    </message>
    <message>
        <source>Overscan Calibration</source>
        <translation>オーバースキャン較正</translation>
    </message>
    <message>
        <source>Save THP File</source>
        <translation>THP ファイルを保存</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Show Plan Table</source>
        <translation>計画表を表示</translation>
    </message>
    <message>
        <source>Batch Process</source>
        <translation>一括処理</translation>
    </message>
    <message>
        <source>Noise Analyse</source>
        <translation>ノイズ解析</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>お気に入り</translation>
    </message>
    <message>
        <source>GPS Control</source>
        <translation>GPS 制御</translation>
    </message>
    <message>
        <source>PHD Link</source>
        <translation>PHD 連携</translation>
    </message>
    <message>
        <source>CapCalibration</source>
        <translation>較正フレーム撮影</translation>
    </message>
    <message>
        <source>FrameCalibration</source>
        <translation>フレーム較正</translation>
    </message>
    <message>
        <source>Temp Control</source>
        <translation>温度制御</translation>
    </message>
    <message>
        <source>Filter Wheel Control</source>
        <translation>フィルターホイール制御</translation>
    </message>
    <message>
        <source>Fit Window</source>
        <translation>ウィンドウに合わせる</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>France</source>
        <translation>フランス語</translation>
    </message>
    <message>
        <source>Spain</source>
        <translation>スペイン語</translation>
    </message>
    <message>
        <source>Russia</source>
        <translation>ロシア語</translation>
    </message>
    <message>
        <source>Germany</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>テストモード</translation>
    </message>
    <message>
        <source>Test Guid</source>
        <translation>ガイドテスト</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>デバッグ</translation>
    </message>
    <message>
        <source>TechnicalSupport</source>
        <translation>テクニカルサポート</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>カメラ</translation>
    </message>
    <message>
        <source>Planner</source>
        <translation>撮影計画</translation>
    </message>
    <message>
        <source>Image Process</source>
        <translation>画像処理</translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation>カメラ設定</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>ツール</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
</context>
<context>
    <name>ManagementMenu</name>
    <message>
        <source>Form</source>
        <translation>フォーム</translation>
    </message>
    <message>
        <source>  Preview</source>
        <translation>  プレビュー</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>ゲイン</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>オフセット</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>露出</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>十字線</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>グリッド</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>円</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Alt+P</source>
        <translation>Alt+P</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>ライブ</translation>
    </message>
    <message>
        <source>  Focus</source>
        <translation>  フォーカス</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>フォーカス</translation>
    </message>
    <message>
        <source>  Capture</source>
        <translation>  撮影</translation>
    </message>
    <message>
        <source>ReadMode</source>
        <translation>読み出しモード</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>カラー</translation>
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
        <translation>高速モード</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>撮影</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>  Save Image</source>
        <translation>  画像の保存</translation>
    </message>
    <message>
        <source>Open Save Folder</source>
        <translation>保存フォルダーを開く</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>スナップショット</translation>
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
        <translation>撮影開始</translation>
    </message>
    <message>
        <source>AVI</source>
        <translation>AVI</translation>
    </message>
    <message>
        <source>  Image Format</source>
        <translation>  画像形式</translation>
    </message>
    <message>
        <source>BIN</source>
        <translation>BIN</translation>
    </message>
    <message>
        <source>Bits</source>
        <translation>ビット深度</translation>
    </message>
    <message>
        <source>  Camera Setup</source>
        <translation>  カメラ設定</translation>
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
        <translation>20~60 分</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>帯域</translation>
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
        <translation>  画像設定</translation>
    </message>
    <message>
        <source>WB.Red</source>
        <translation>WB.赤</translation>
    </message>
    <message>
        <source>WB.Green</source>
        <translation>WB.緑</translation>
    </message>
    <message>
        <source>WB.Blue</source>
        <translation>WB.青</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>ガンマ</translation>
    </message>
    <message>
        <source>  Screen View</source>
        <translation>  画面ビュー</translation>
    </message>
    <message>
        <source>StartX</source>
        <translation>開始 X</translation>
    </message>
    <message>
        <source>StartY</source>
        <translation>開始 Y</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <source>  Histogram</source>
        <translation>  ヒストグラム</translation>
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
        <translation>粗調整</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>自動</translation>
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
        <translation>カメラのスレッドが停止しないため、カメラを開き直しませんでした。</translation>
    </message>
    <message>
        <source>GetKAVRINEffectiveArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINEffectiveArea() が失敗しました (%1 %2 %3 %4 %5 %6)！</translation>
    </message>
    <message>
        <source>GetKAVRINOverScanArea() Failed(%1 %2 %3 %4 %5 %6)!</source>
        <translation>GetKAVRINOverScanArea() が失敗しました (%1 %2 %3 %4 %5 %6)！</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>微調整</translation>
    </message>
    <message>
        <source>Live stream did not stop; the change was not applied</source>
        <translation>ライブストリームが停止しないため、変更を適用しませんでした</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Camera switch read/bin/format mode failed!</source>
        <translation>カメラの読み出し/ビニング/フォーマットモードの切り替えに失敗しました！</translation>
    </message>
    <message>
        <source>Camera reset parameters failed!</source>
        <translation>カメラのパラメーターのリセットに失敗しました！</translation>
    </message>
    <message>
        <source>Camera switch reset parameters failed!</source>
        <translation>切り替え時のカメラのパラメーターのリセットに失敗しました！</translation>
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
        <translation>WebSocket サーバー: %1 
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
        <translation>ソケットエラー: %1 
</translation>
    </message>
    <message>
        <source>Error msg: %1 
</source>
        <translation>エラーメッセージ: %1 
</translation>
    </message>
    <message>
        <source>JsonDocument Error 
</source>
        <translation>JSON ドキュメントエラー 
</translation>
    </message>
    <message>
        <source>error: [%1] from [%2]</source>
        <translation>エラー: [%1] 送信元 [%2]</translation>
    </message>
    <message>
        <source>test return: %1 %2</source>
        <translation>テスト応答: %1 %2</translation>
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
        <translation>キープアライブ 
</translation>
    </message>
    <message>
        <source>CMD code Error code = [%1]</source>
        <translation>コマンドコードエラー、コード = [%1]</translation>
    </message>
</context>
<context>
    <name>PHDLink</name>
    <message>
        <source>PHD Link</source>
        <translation>PHD 連携</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>During Downlaod</source>
        <translation>ダウンロード中</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>アクティブ</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>一時停止中</translation>
    </message>
    <message>
        <source>Connection OK</source>
        <translation>接続 OK</translation>
    </message>
    <message>
        <source>Dither Setting</source>
        <translation>ディザ設定</translation>
    </message>
    <message>
        <source>No Dither</source>
        <translation>ディザなし</translation>
    </message>
    <message>
        <source>Small Dither</source>
        <translation>ディザ 小</translation>
    </message>
    <message>
        <source>Medium Dither</source>
        <translation>ディザ 中</translation>
    </message>
    <message>
        <source>High Dither</source>
        <translation>ディザ 大</translation>
    </message>
    <message>
        <source>Very High Dither</source>
        <translation>ディザ 特大</translation>
    </message>
    <message>
        <source>Extreme Dither</source>
        <translation>ディザ 最大</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.1</source>
        <translation>安定 &lt; 0.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.2</source>
        <translation>安定 &lt; 0.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.3</source>
        <translation>安定 &lt; 0.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.4</source>
        <translation>安定 &lt; 0.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.5</source>
        <translation>安定 &lt; 0.5</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.6</source>
        <translation>安定 &lt; 0.6</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.7</source>
        <translation>安定 &lt; 0.7</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.8</source>
        <translation>安定 &lt; 0.8</translation>
    </message>
    <message>
        <source>Settle at &lt; 0.9</source>
        <translation>安定 &lt; 0.9</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.0</source>
        <translation>安定 &lt; 1.0</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.1</source>
        <translation>安定 &lt; 1.1</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.2</source>
        <translation>安定 &lt; 1.2</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.3</source>
        <translation>安定 &lt; 1.3</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.4</source>
        <translation>安定 &lt; 1.4</translation>
    </message>
    <message>
        <source>Settle at &lt; 1.5</source>
        <translation>安定 &lt; 1.5</translation>
    </message>
    <message>
        <source>Dither Level</source>
        <translation>ディザ量</translation>
    </message>
    <message>
        <source>Settle Range</source>
        <translation>安定範囲</translation>
    </message>
    <message>
        <source>Test ControlDither</source>
        <translation>ディザ制御テスト</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
    <message>
        <source>No Connection</source>
        <translation>未接続</translation>
    </message>
</context>
<context>
    <name>Planner</name>
    <message>
        <source>Planner</source>
        <translation>撮影計画</translation>
    </message>
    <message>
        <source>Force Stop</source>
        <translation>強制停止</translation>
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
        <translation>露出(s)</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>回数</translation>
    </message>
    <message>
        <source>CFW</source>
        <translation>CFW</translation>
    </message>
    <message>
        <source>Delay(s)</source>
        <translation>待機(s)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>ゲイン</translation>
    </message>
    <message>
        <source>Avg</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>SubBlack</source>
        <translation>ダーク減算</translation>
    </message>
    <message>
        <source>SubBias</source>
        <translation>バイアス減算</translation>
    </message>
    <message>
        <source>Add Row</source>
        <translation>行を追加</translation>
    </message>
    <message>
        <source>Save Table</source>
        <translation>計画を保存</translation>
    </message>
    <message>
        <source>Load Table</source>
        <translation>計画を読込</translation>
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
        <translation>クリア</translation>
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
        <translation>開始</translation>
    </message>
    <message>
        <source>Capture DarkFrame</source>
        <translation>ダーク撮影</translation>
    </message>
    <message>
        <source>High Readout Speed</source>
        <translation>高速読み出し</translation>
    </message>
    <message>
        <source>Color Wheel Loop</source>
        <translation>ホイールループ</translation>
    </message>
    <message>
        <source>No Task</source>
        <translation>タスクなし</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>High Readout Speed will increase readout noise,Please confirm before capture</source>
        <translation>高速読み出しは読み出しノイズが増えます。撮影前に確認してください</translation>
    </message>
    <message>
        <source>This is dark frame capture.The shutter will not open during exposuring,Please confirm before capture</source>
        <translation>ダークフレーム撮影です。露出中はシャッターが開きません。撮影前に確認してください</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Capture Bias image done. Please uncover the lens cap!</source>
        <translation>バイアス画像の撮影が完了しました。レンズキャップを外してください！</translation>
    </message>
    <message>
        <source>ForceSTOP</source>
        <translation>強制停止</translation>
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
        <translation>開く</translation>
    </message>
    <message>
        <source>bad file format!</source>
        <translation>ファイル形式が正しくありません！</translation>
    </message>
    <message>
        <source>The plan file has %1 rows; only the first %2 are loaded.</source>
        <translation>計画ファイルには %1 行ありますが、最初の %2 行だけを読み込みました。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>This folder can not be writen,Please select another folder!</source>
        <translation>このフォルダーには書き込めません。別のフォルダーを選択してください！</translation>
    </message>
    <message>
        <source>No found Bias image, will capture Bias image at first. Please cover the lens cap!</source>
        <translation>バイアス画像がないため、先にバイアスを撮影します。レンズキャップをしてください！</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>開始</translation>
    </message>
</context>
<context>
    <name>ReadMode</name>
    <message>
        <source>ReadMode</source>
        <translation>読み出しモード</translation>
    </message>
    <message>
        <source>ReadMode Setting</source>
        <translation>読み出しモード設定</translation>
    </message>
    <message>
        <source>readmode</source>
        <translation>読み出しモード</translation>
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
        <translation>ピーク強度</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Focus Assistant</source>
        <translation>フォーカスアシスト</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>リニア</translation>
    </message>
    <message>
        <source>Thermal</source>
        <translation>サーモ</translation>
    </message>
    <message>
        <source>False</source>
        <translation>疑似カラー</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>反転</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>デバッグ</translation>
    </message>
    <message>
        <source>Close TARVO</source>
        <translation>TARVO を閉じる</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure wanted to exit?</source>
        <translation>警告: 実行中のタスクがあります。終了してもよろしいですか？</translation>
    </message>
    <message>
        <source>The last exposure is still being finished</source>
        <translation>前回の露出がまだ終わっていません</translation>
    </message>
    <message>
        <source>The camera is still reading the last frame</source>
        <translation>カメラはまだ前のフレームを読み出しています</translation>
    </message>
    <message>
        <source>No frame buffers for this camera; connect it again</source>
        <translation>このカメラのフレームバッファーがありません。再接続してください</translation>
    </message>
    <message>
        <source>Exposuring...</source>
        <translation>露出中...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロード中...</translation>
    </message>
    <message>
        <source>No frame from the camera; the exposure was cancelled</source>
        <translation>カメラからフレームが届かないため、露出を中止しました</translation>
    </message>
    <message>
        <source>IDLE</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>can not verify flash</source>
        <translation>フラッシュを検証できません</translation>
    </message>
    <message>
        <source>Camera [%1] Flash Error</source>
        <translation>カメラ [%1] のフラッシュエラー</translation>
    </message>
    <message>
        <source>Camera [%1] may not able to achieve maximum cooling power</source>
        <translation>カメラ [%1] は最大冷却能力に達しない可能性があります</translation>
    </message>
    <message>
        <source>TARVO[</source>
        <translation>TARVO[</translation>
    </message>
    <message>
        <source>Disconnect Camera</source>
        <translation>カメラの切断</translation>
    </message>
    <message>
        <source>Warning: A task is running,Are you sure you want to disconnect?</source>
        <translation>警告: 実行中のタスクがあります。切断してもよろしいですか？</translation>
    </message>
    <message>
        <source>Camera thread did not stop; reconnect after it ends</source>
        <translation>カメラのスレッドが停止しません。終了後に再接続してください</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Not Found KAVRIN Devices!</source>
        <translation>KAVRIN デバイスが見つかりません！</translation>
    </message>
    <message>
        <source>Camera connection failed!</source>
        <translation>カメラの接続に失敗しました！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Camera initialization failed!</source>
        <translation>カメラの初期化に失敗しました！</translation>
    </message>
    <message>
        <source>APPVERSION:</source>
        <translation>バージョン:</translation>
    </message>
    <message>
        <source>Can not get max frame length,Please contact the developer!</source>
        <translation>最大フレーム長を取得できません。開発者にお問い合わせください！</translation>
    </message>
    <message>
        <source>Not enough memory for the camera&apos;s frames!</source>
        <translation>カメラのフレーム用のメモリが足りません！</translation>
    </message>
    <message>
        <source>UDP return: %1</source>
        <translation>UDP 戻り値: %1</translation>
    </message>
    <message>
        <source>Client Error msg: %1</source>
        <translation>クライアントエラー: %1</translation>
    </message>
    <message>
        <source>Client Find Server : %1  %2</source>
        <translation>サーバーを検出: %1  %2</translation>
    </message>
    <message>
        <source>Ip V4 convert error  %1</source>
        <translation>IPv4 変換エラー  %1</translation>
    </message>
    <message>
        <source>Ip V4 convert ok  %1</source>
        <translation>IPv4 変換成功  %1</translation>
    </message>
    <message>
        <source>ws://%1:%2</source>
        <translation>ws://%1:%2</translation>
    </message>
    <message>
        <source>env: %1  %2</source>
        <translation>コマンド: %1  %2</translation>
    </message>
    <message>
        <source>the capture folder cannot be made</source>
        <translation>撮影フォルダーを作成できません</translation>
    </message>
    <message>
        <source>the FITS file could not be written</source>
        <translation>FITS ファイルを書き込めませんでした</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 を保存しました</translation>
    </message>
    <message>
        <source>Snapshot not saved: %1</source>
        <translation>スナップショットを保存できませんでした: %1</translation>
    </message>
    <message>
        <source>Calibration series ended: the frame does not fit</source>
        <translation>較正フレームの撮影を終了: フレームが一致しません</translation>
    </message>
    <message>
        <source>Calibration frame not saved: %1</source>
        <translation>較正フレームを保存できませんでした: %1</translation>
    </message>
    <message>
        <source>Snapshot not saved: the live stream stopped</source>
        <translation>スナップショット未保存: ライブストリームが停止しました</translation>
    </message>
    <message>
        <source>Calibration series ended: the live stream stopped</source>
        <translation>較正フレームの撮影を終了: ライブストリームが停止しました</translation>
    </message>
    <message>
        <source>Live thread did not stop; reconnect after it ends</source>
        <translation>ライブのスレッドが停止しません。終了後に再接続してください</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>Dark frame required,Please cover the camera OR Chose the right filter wheel hole!</source>
        <translation>ダークフレームが必要です。カメラを遮光するか、正しいフィルターホイールのスロットを選択してください！</translation>
    </message>
    <message>
        <source>Go Focus Center</source>
        <translation>フォーカス中心へ移動</translation>
    </message>
    <message>
        <source>Save FIT</source>
        <translation>FIT で保存</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>BMP で保存</translation>
    </message>
    <message>
        <source>Save JPG</source>
        <translation>JPG で保存</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>PNG で保存</translation>
    </message>
    <message>
        <source>Save TIF</source>
        <translation>TIF で保存</translation>
    </message>
    <message>
        <source>Open Last Saved Folder</source>
        <translation>前回の保存フォルダーを開く</translation>
    </message>
    <message>
        <source>Offset is too low,Please increase the offset!</source>
        <translation>オフセットが低すぎます。オフセットを上げてください！</translation>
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
        <translation>カメラが%1 %2を拒否しました</translation>
    </message>
    <message>
        <source>The camera reported no frame size; the exposure was not started</source>
        <translation>カメラが画像サイズを報告しません。露光は開始されませんでした</translation>
    </message>
    <message>
        <source>The camera refused the binning %1x%2; the exposure was not started</source>
        <translation>カメラがビニング %1x%2 を拒否しました。露光は開始されませんでした</translation>
    </message>
    <message>
        <source>The camera refused the region %1, %2, %3 x %4; the exposure was not started</source>
        <translation>カメラが領域 %1, %2, %3 x %4 を拒否しました。露光は開始されませんでした</translation>
    </message>
    <message>
        <source>The camera refused the exposure time of %1 ms; the exposure was not started</source>
        <translation>カメラが露光時間 %1 ms を拒否しました。露光は開始されませんでした</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>ゲイン</translation>
    </message>
    <message>
        <source>offset</source>
        <translation>オフセット</translation>
    </message>
    <message>
        <source>Exposure stopped: no frame</source>
        <translation>露光停止：画像なし</translation>
    </message>
    <message>
        <source>Frame failed: no frame from the camera</source>
        <translation>画像失敗：カメラから画像がありません</translation>
    </message>
    <message>
        <source>Image Files(*.fit)</source>
        <translation>画像ファイル(*.fit)</translation>
    </message>
    <message>
        <source>Image Files(*.bmp)</source>
        <translation>画像ファイル(*.bmp)</translation>
    </message>
    <message>
        <source>Image Files(*.jpg)</source>
        <translation>画像ファイル(*.jpg)</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>画像ファイル(*.png)</translation>
    </message>
    <message>
        <source>Image Files(*.tif)</source>
        <translation>画像ファイル(*.tif)</translation>
    </message>
    <message>
        <source>no frame to save</source>
        <translation>保存できる画像がありません</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The image was not saved: %1</source>
        <translation>画像は保存されませんでした: %1</translation>
    </message>
    <message>
        <source>The selection folder&apos;s name has problem and can not be saved there. Please change another folder!</source>
        <translation>選択したフォルダー名に問題があり、そこには保存できません。別のフォルダーを選んでください！</translation>
    </message>
    <message>
        <source>Has no images or videos be saved!</source>
        <translation>まだ画像も動画も保存されていません！</translation>
    </message>
    <message>
        <source>The folder could not be opened: %1</source>
        <translation>フォルダーを開けませんでした: %1</translation>
    </message>
    <message>
        <source>Recording ended: the live stream stopped</source>
        <translation>録画終了: ライブストリームが停止しました</translation>
    </message>
    <message>
        <source>Stop Capture</source>
        <translation>撮影停止</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>撮影開始</translation>
    </message>
    <message>
        <source>Saved %1 (%2 frames)</source>
        <translation>%1 を保存しました（%2 フレーム）</translation>
    </message>
    <message>
        <source>Recording stopped: the live frame cannot be recorded</source>
        <translation>録画停止: このライブフレームは録画できません</translation>
    </message>
    <message>
        <source>Recording stopped: the capture folder cannot be made</source>
        <translation>録画停止: 撮影フォルダーを作成できません</translation>
    </message>
    <message>
        <source>The video file could not be opened: %1</source>
        <translation>動画ファイルを開けませんでした: %1</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>録画中 %1</translation>
    </message>
    <message>
        <source>Recording stopped: the frame size changed</source>
        <translation>録画停止: フレームサイズが変わりました</translation>
    </message>
    <message>
        <source>Recording stopped: the frame could not be written</source>
        <translation>録画停止: フレームを書き込めませんでした</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation>動画を開く</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>AVI Files(*.avi)</source>
        <translation>AVI ファイル(*.avi)</translation>
    </message>
    <message>
        <source>Close Video</source>
        <translation>動画を閉じる</translation>
    </message>
    <message>
        <source>Snapshot not taken: a calibration capture is running</source>
        <translation>スナップショットは撮影されません：キャリブレーション撮影中です</translation>
    </message>
    <message>
        <source>Recording ended: a calibration capture started</source>
        <translation>録画を終了しました：キャリブレーション撮影が始まりました</translation>
    </message>
    <message>
        <source>Snapshot not saved: a calibration capture started</source>
        <translation>スナップショットは保存されませんでした：キャリブレーション撮影が始まりました</translation>
    </message>
    <message>
        <source>Recording not started: a calibration capture is running</source>
        <translation>録画は開始されません：キャリブレーション撮影中です</translation>
    </message>
</context>
<context>
    <name>TechnicalSupport</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>SCAN</source>
        <translation>スキャン</translation>
    </message>
    <message>
        <source>CONNECT</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>DISCONNECT</source>
        <translation>切断</translation>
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
        <translation>ハードウェア</translation>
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
        <translation>TARVO_QT 内から Libusb API を直接使用</translation>
    </message>
    <message>
        <source>Scan Device</source>
        <translation>デバイスをスキャン</translation>
    </message>
    <message>
        <source>Open Device</source>
        <translation>デバイスを開く</translation>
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
        <translation>ベンダーリクエスト読み出し</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>リクエスト</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>インデックス</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>VendReq Write</source>
        <translation>ベンダーリクエスト書き込み</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>データ</translation>
    </message>
    <message>
        <source>libusbbulk read</source>
        <translation>libusb バルク読み出し</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>エンドポイント</translation>
    </message>
    <message>
        <source>Close Device</source>
        <translation>デバイスを閉じる</translation>
    </message>
    <message>
        <source>Libusb in KAVRIN SDK</source>
        <translation>KAVRIN SDK 内の Libusb</translation>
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
        <translation>クリア</translation>
    </message>
    <message>
        <source>The camera is in use by the main window: disconnect it there first.</source>
        <translation>カメラはメインウィンドウで使用中です。先にメインウィンドウで切断してください。</translation>
    </message>
</context>
<context>
    <name>TempControl</name>
    <message>
        <source>Temperature Control</source>
        <translation>温度制御</translation>
    </message>
    <message>
        <source>TEC OFF</source>
        <translation>TEC オフ</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>Auto Control</source>
        <translation>自動制御</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>出力</translation>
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
        <translation>気圧</translation>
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
        <translation>P パラメーター</translation>
    </message>
    <message>
        <source>I参数</source>
        <translation>I パラメーター</translation>
    </message>
    <message>
        <source>D参数</source>
        <translation>D パラメーター</translation>
    </message>
</context>
<context>
    <name>gpsTool</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>GPS Mode</source>
        <translation>GPS モード</translation>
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
        <translation>LED 較正</translation>
    </message>
    <message>
        <source>LED Cal</source>
        <translation>LED 較正</translation>
    </message>
    <message>
        <source>Start Pos</source>
        <translation>開始位置</translation>
    </message>
    <message>
        <source>End Pos</source>
        <translation>終了位置</translation>
    </message>
    <message>
        <source>GPS Info</source>
        <translation>GPS 情報</translation>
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
        <translation>周波数較正</translation>
    </message>
    <message>
        <source>GPS Freq</source>
        <translation>GPS 周波数</translation>
    </message>
    <message>
        <source>Slave</source>
        <translation>スレーブ</translation>
    </message>
    <message>
        <source>Slave Mode</source>
        <translation>スレーブモード</translation>
    </message>
    <message>
        <source>Set UTC
&amp;&amp;
ExpTime</source>
        <translation>UTC
&amp;&amp;
露出時間を設定</translation>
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
        <translation>GPS 生データ</translation>
    </message>
    <message>
        <source>Only KVZ2/KVZ1 can show GPS raw data. </source>
        <translation>GPS 生データを表示できるのは KVZ2/KVZ1 のみです。 </translation>
    </message>
</context>
</TS>
