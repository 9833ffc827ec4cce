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
        <source>Dark Frame Tool</source>
        <translation>ダークフレームツール</translation>
    </message>
    <message>
        <source>Start Capture</source>
        <translation>撮影開始</translation>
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
        <source>Favorite</source>
        <translation>お気に入り</translation>
    </message>
    <message>
        <source>OSD</source>
        <translation>OSD</translation>
    </message>
    <message>
        <source>Overscan Constant</source>
        <translation>オーバースキャン定数</translation>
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
</context>
<context>
    <name>TechnicalSupport</name>
    <message>
        <source>TechnicalSupport</source>
        <translation>テクニカルサポート</translation>
    </message>
</context>
<context>
    <name>TempControl</name>
    <message>
        <source>Temp Control</source>
        <translation>温度制御</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
</context>
<context>
    <name>gpsTool</name>
    <message>
        <source>GPS Tool</source>
        <translation>GPS ツール</translation>
    </message>
</context>
</TS>
