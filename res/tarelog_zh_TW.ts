<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CConnectDlg</name>
    <message>
        <source>Connect</source>
        <translation>連接</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打開</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>8 data bits</source>
        <translation>8 數據位</translation>
    </message>
    <message>
        <source>7 data bits</source>
        <translation>7 數據位</translation>
    </message>
    <message>
        <source>No parity</source>
        <translation>無校驗</translation>
    </message>
    <message>
        <source>Even parity</source>
        <translation>偶校驗</translation>
    </message>
    <message>
        <source>Odd parity</source>
        <translation>奇校驗</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 停止位</translation>
    </message>
    <message>
        <source>2 stop bits</source>
        <translation>2 停止位</translation>
    </message>
    <message>
        <source>No flow control</source>
        <translation>無流控</translation>
    </message>
    <message>
        <source>RTS/CTS</source>
        <translation>RTS/CTS</translation>
    </message>
    <message>
        <source>XON/XOFF</source>
        <translation>XON/XOFF</translation>
    </message>
    <message>
        <source>Request:</source>
        <translation>請求：</translation>
    </message>
    <message>
        <source>none: the scale prints by itself</source>
        <translation>無：秤自行列印</translation>
    </message>
    <message>
        <source>Sent to the scale by the Weigh button, by F9 and at the interval. Escapes: \r \n \t \e (ESC) \xHH</source>
        <translation>由「稱重」按鈕、F9 鍵或按間隔傳送給秤。跳脫字元：\r \n \t \e (ESC) \xHH</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（無）</translation>
    </message>
    <message>
        <source>Every:</source>
        <translation>間隔：</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>關</translation>
    </message>
    <message>
        <source>Send the request every so many seconds while the port is open (Off: only by the button and F9).</source>
        <translation>串口開啟時每隔這麼多秒傳送一次請求（關：只由按鈕和 F9 傳送）。</translation>
    </message>
</context>
<context>
    <name>CPrintoutPane</name>
    <message>
        <source>Last printout from the scale</source>
        <translation>電子秤最近一次打印</translation>
    </message>
    <message>
        <source>Scale encoding</source>
        <translation>電子秤編碼</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>打印內容</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>用作</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>逐行</translation>
    </message>
    <message>
        <source>Raw bytes</source>
        <translation>原始字節</translation>
    </message>
    <message>
        <source>Save printout...</source>
        <translation>保存打印內容...</translation>
    </message>
    <message>
        <source>Simplified Chinese (%1)</source>
        <translation>簡體中文 (%1)</translation>
    </message>
    <message>
        <source>Traditional Chinese (%1)</source>
        <translation>繁體中文 (%1)</translation>
    </message>
    <message>
        <source>Western (%1)</source>
        <translation>西歐 (%1)</translation>
    </message>
    <message>
        <source>Unicode (%1)</source>
        <translation>Unicode (%1)</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>自動 (%1)</translation>
    </message>
    <message>
        <source>Nothing has been received from the scale yet. Connect the scale, then press Print on it: its printout appears here.</source>
        <translation>尚未收到電子秤的數據。請先連接電子秤，再按電子秤上的打印鍵，打印內容會顯示在這裡。</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>跳過</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第%1行</translation>
    </message>
    <message>
        <source>line %1 (not shown)</source>
        <translation>第%1行(不顯示)</translation>
    </message>
    <message>
        <source>Printed at %1: %2 bytes, %3 lines.</source>
        <translation>%1 打印：%2 字節，%3 行。</translation>
    </message>
    <message>
        <source>%1 bytes received, but no line has ended yet: lines end with LF (␊). The raw bytes show what the scale sends.</source>
        <translation>已收到 %1 字節，但還沒有一行結束：每行以 LF (␊) 結尾。原始字節顯示電子秤發送的內容。</translation>
    </message>
    <message>
        <source>Receiving: %1 bytes, %2 lines so far.</source>
        <translation>正在接收：已收到 %1 字節，%2 行。</translation>
    </message>
    <message>
        <source>Only its first %1 bytes are kept.</source>
        <translation>只保留了前 %1 字節。</translation>
    </message>
    <message>
        <source>Adjust the settings on the left until every line reads right.</source>
        <translation>調整左邊的設置，直到每一行都讀取正確。</translation>
    </message>
    <message>
        <source>Save printout</source>
        <translation>保存打印內容</translation>
    </message>
    <message>
        <source>Printouts (*.txt);;All files (*)</source>
        <translation>打印內容 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The printout could not be saved to %1: %2</source>
        <translation>打印內容無法保存到 %1：%2</translation>
    </message>
    <message>
        <source>Saved to %1; &quot;tarelog decode&quot; reads it.</source>
        <translation>已保存到 %1，&quot;tarelog decode&quot; 可以讀取它。</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>樣本</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>重量</translation>
    </message>
    <message>
        <source>no weight</source>
        <translation>無重量</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>已記錄</translation>
    </message>
    <message>
        <source>stable</source>
        <translation>穩定</translation>
    </message>
    <message>
        <source>in motion</source>
        <translation>動態</translation>
    </message>
    <message>
        <source>No sample has come from the scale yet. A scale that streams its weight sends a line several times a second: each appears here as it comes.</source>
        <translation>尚未從秤收到樣本。連續輸出重量的秤每秒傳送數行：每一行到達時都會顯示在這裡。</translation>
    </message>
    <message numerus="yes">
        <source>The last %n sample(s), newest at the bottom, marked as the settings on the left read them.</source>
        <translation>
            <numerusform>最近的 %n 個樣本（最新的在最下方），按左側設定標記。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>Id</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>Save date(%s-%s)</source>
        <translation>保存數據(%s到%s)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>查看記錄</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>導出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Unselected</source>
        <translation>未選擇</translation>
    </message>
    <message>
        <source>Really delete this record？
Unrecoverable Delete after！！！</source>
        <translation>確定刪除這個數據？
刪除後將不可恢復！！！</translation>
    </message>
    <message>
        <source>Really delete these record？
Unrecoverable Delete after！！！</source>
        <translation>確定刪除這些記錄？
刪除後將不可恢復！！！</translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… 以及另外 %Ln 筆</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings could not be deleted: %1</source>
        <translation>無法刪除這些記錄：%1</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在查找…</translation>
    </message>
    <message numerus="yes">
        <source>Searching… %Ln reading(s) so far</source>
        <translation>
            <numerusform>正在查找… 已找到 %Ln 筆記錄</numerusform>
        </translation>
    </message>
    <message>
        <source>The search failed: %1</source>
        <translation>查找失敗：%1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s)</source>
        <translation>
            <numerusform>共 %Ln 筆記錄</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings in this range</source>
        <translation>這段日期內沒有記錄</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) matching “%1”</source>
        <translation>
            <numerusform>%Ln 筆記錄包含「%1」</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings matching “%1”</source>
        <translation>沒有包含「%1」的記錄</translation>
    </message>
    <message>
        <source>Saved at</source>
        <translation>儲存時間</translation>
    </message>
    <message>
        <source>Last seal: reading %1</source>
        <translation>最後封簽：記錄 %1</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>Show deleted</source>
        <translation>顯示已刪除</translation>
    </message>
    <message>
        <source>Integrity</source>
        <translation>完整性</translation>
    </message>
    <message>
        <source>Verify…</source>
        <translation>校驗…</translation>
    </message>
    <message>
        <source>History…</source>
        <translation>歷史…</translation>
    </message>
    <message>
        <source>Correct %1 of reading %2
from “%3”
to “%4”?</source>
        <translation>將記錄 %2 的 %1
由「%3」
更正為「%4」？</translation>
    </message>
    <message>
        <source>Correct a reading</source>
        <translation>更正記錄</translation>
    </message>
    <message>
        <source>The reading could not be corrected: %1</source>
        <translation>無法更正該記錄：%1</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2</source>
        <translation>%1 於 %2 刪除</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2: %3</source>
        <translation>%1 於 %2 刪除：%3</translation>
    </message>
    <message>
        <source>Corrected by %1 on %2 from “%3”: %4</source>
        <translation>%1 於 %2 由「%3」更正：%4</translation>
    </message>
    <message>
        <source>Select one reading of this station to see its history.</source>
        <translation>請選擇本站的一筆記錄以查看其歷史。</translation>
    </message>
    <message>
        <source>Checking the seals…</source>
        <translation>正在檢查封簽…</translation>
    </message>
    <message>
        <source>No reading was changed, removed or added outside Tarelog.</source>
        <translation>沒有記錄在 Tarelog 之外被修改、刪除或新增。</translation>
    </message>
    <message>
        <source>Delete the selected readings (Del)</source>
        <translation>刪除選取的讀數 (Del)</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>淨重</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>區間</translation>
    </message>
    <message>
        <source>Lot statistics of the selection...</source>
        <translation>所選記錄的批次統計...</translation>
    </message>
    <message>
        <source>Lot statistics are worked out from this station&apos;s file.</source>
        <translation>批次統計只根據本工作站的檔案計算。</translation>
    </message>
</context>
<context>
    <name>CStatusLine</name>
    <message>
        <source>No port</source>
        <translation>無端口</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已連接</translation>
    </message>
    <message>
        <source>Waiting for the device</source>
        <translation>等待設備</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>已關閉</translation>
    </message>
    <message>
        <source>Open failed: %1</source>
        <translation>打開失敗：%1</translation>
    </message>
    <message>
        <source>Readings today: %1</source>
        <translation>今日讀數：%1</translation>
    </message>
    <message>
        <source>Last reading: none</source>
        <translation>最近讀數：無</translation>
    </message>
    <message>
        <source>Last reading: %1</source>
        <translation>最近讀數：%1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored</source>
        <translation>
            <numerusform>%Ln 筆讀數等待儲存</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) refused by the database</source>
        <translation>
            <numerusform>%Ln 筆讀數被資料庫拒絕</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept on disk</source>
        <translation>
            <numerusform>%Ln 筆未能保存到磁碟</numerusform>
        </translation>
    </message>
    <message>
        <source>Click to try again once the cause is mended.</source>
        <translation>排除原因後，按一下此處重試。</translation>
    </message>
    <message>
        <source>%1 today</source>
        <translation>今日 %1</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>打開失敗</translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln 筆等待</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln refused</source>
        <translation>
            <numerusform>%Ln 筆被拒</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept</source>
        <translation>
            <numerusform>%Ln 筆未保留</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>Tarelog - scale data logger - www.tarelog.example</source>
        <translation>Tarelog 電子秤數據記錄器 - www.tarelog.example</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連接</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設置</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>查看記錄</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>No baud rate is chosen. Choose the scale's baud rate in the list and try again.</source>
        <translation>沒有選擇波特率。請在列表中選擇電子秤的波特率，然後重試。</translation>
    </message>
    <message>
        <source>The serial port could not be set up.</source>
        <translation>無法設置串口。</translation>
    </message>
    <message>
        <source>Open successfully</source>
        <translation>打開成功</translation>
    </message>
    <message>
        <source>Open fail</source>
        <translation>打開失败</translation>
    </message>
    <message>
        <source>AboutTarelog(&amp;A)...</source>
        <translation>關於 Tarelog(&amp;A)...</translation>
    </message>
    <message>
        <source>Tarelog.db cannot be written here, so weighings will not be stored. Start Tarelog in a folder you may write to.</source>
        <translation>此處無法寫入 Tarelog.db，稱重數據將不會被保存。請在可寫入的資料夾中啟動 Tarelog。</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored: %1</source>
        <translation>
            <numerusform>%Ln 筆讀數等待儲存：%1</numerusform>
        </translation>
    </message>
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>秤的串口已斷開，正在等待它重新連接</translation>
    </message>
    <message>
        <source>Weigh</source>
        <translation>稱重</translation>
    </message>
    <message>
        <source>Ask the scale for its weight (F9)</source>
        <translation>向秤讀取重量 (F9)</translation>
    </message>
    <message>
        <source>No request command is set: choose one in the Connect panel.</source>
        <translation>尚未設定請求命令：請在「連接」面板中選擇。</translation>
    </message>
    <message>
        <source>Open the scale's port first.</source>
        <translation>請先開啟秤的串口。</translation>
    </message>
    <message>
        <source>The request could not be sent: the scale's port is not connected.</source>
        <translation>請求無法傳送：秤的串口未連接。</translation>
    </message>
    <message>
        <source>Try again to store the refused readings</source>
        <translation>重新嘗試儲存被拒絕的讀數</translation>
    </message>
    <message>
        <source>The database refuses the reading of %1: %2

It is kept and will be stored at the next start, or when you click the red field in the status line once the cause is mended.</source>
        <translation>資料庫拒絕了 %1 的讀數：%2

該讀數已被保留，將在下次啟動時儲存；排除原因後，也可按一下狀態列中的紅色欄位立即儲存。</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) are not stored yet. Quit anyway?</source>
        <translation>
            <numerusform>%Ln 筆讀數尚未儲存。仍要結束嗎？</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings stored before could not be sealed now (error %1); Tarelog tries again when it stores the next reading.</source>
        <translation>之前儲存的記錄現在無法加封簽（錯誤 %1）；Tarelog 將在儲存下一筆記錄時再試。</translation>
    </message>
    <message>
        <source>No sample yet</source>
        <translation>尚無讀數</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>動態</translation>
    </message>
    <message>
        <source>Stable</source>
        <translation>穩定</translation>
    </message>
    <message>
        <source>Taken</source>
        <translation>已記錄</translation>
    </message>
    <message>
        <source>Last reading</source>
        <translation>最近讀數</translation>
    </message>
    <message>
        <source>Today&apos;s readings</source>
        <translation>今日讀數</translation>
    </message>
    <message>
        <source>No reading yet</source>
        <translation>尚無讀數</translation>
    </message>
    <message>
        <source>Token:</source>
        <translation>權杖：</translation>
    </message>
    <message>
        <source>The connection to Tarelog was lost; trying again…</source>
        <translation>與 Tarelog 的連線已中斷，正在重試…</translation>
    </message>
    <message>
        <source>Tarelog - %1</source>
        <translation>Tarelog - %1</translation>
    </message>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT：%1</translation>
    </message>
    <message>
        <source>Webhook: %1</source>
        <translation>Webhook：%1</translation>
    </message>
    <message>
        <source>Web page: %1</source>
        <translation>網頁：%1</translation>
    </message>
    <message>
        <source>: not started</source>
        <translation>：未啟動</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Statistics...</source>
        <translation>統計...</translation>
    </message>
    <message>
        <source>Products...</source>
        <translation>商品...</translation>
    </message>
    <message>
        <source>Check against product</source>
        <translation>按商品檢查</translation>
    </message>
    <message>
        <source>Lot statistics...</source>
        <translation>批次統計...</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（無）</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>The name of line 1</source>
        <translation>第一行名稱</translation>
    </message>
    <message>
        <source>The name of line 2</source>
        <translation>第二行名稱</translation>
    </message>
    <message>
        <source>The name of line 3</source>
        <translation>第三行名稱</translation>
    </message>
    <message>
        <source>The name of line 4</source>
        <translation>第四行名稱</translation>
    </message>
    <message>
        <source>The name of line 5</source>
        <translation>第五行名稱</translation>
    </message>
    <message>
        <source>The name of line 6</source>
        <translation>第六行名稱</translation>
    </message>
    <message>
        <source>The name of line 7</source>
        <translation>第七行名稱</translation>
    </message>
    <message>
        <source>The name of line 8</source>
        <translation>第八行名稱</translation>
    </message>
    <message>
        <source>The name of line 9</source>
        <translation>第九行名稱</translation>
    </message>
    <message>
        <source>Custom parameter 1</source>
        <translation>自定義參數一</translation>
    </message>
    <message>
        <source>Custom parameter 2</source>
        <translation>自定義參數二</translation>
    </message>
    <message>
        <source>Custom parameter 3</source>
        <translation>自定義參數三</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>數字</translation>
    </message>
    <message>
        <source>Weighing&amp;Time</source>
        <translation>計重帶時間</translation>
    </message>
    <message>
        <source>Counting&amp;Time</source>
        <translation>計數帶時間</translation>
    </message>
    <message>
        <source>Counting&amp;Sku&amp;Time</source>
        <translation>計數帶時間和名稱</translation>
    </message>
    <message>
        <source>lines valid data</source>
        <translation>行有效數據</translation>
    </message>
    <message>
        <source>Data logging settings</source>
        <translation>數據記錄設置</translation>
    </message>
    <message>
        <source>jump over</source>
        <translation>跳過</translation>
    </message>
    <message>
        <source>lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>共</source>
        <translation>共</translation>
    </message>
    <message>
        <source>The name indicates the name of the received data, and if left blank, the name is received</source>
        <translation>這邊的名稱表示的收到的數據對應的名稱,如果留空則按收到的名稱.</translation>
    </message>
    <message>
        <source>The parameter indicates a custom input parameter, 
leaving it blank to indicate that the custom parameter is not used</source>
        <translation>這邊的參數表示自定義輸入參數,留空表示不使用這個自定義參數.</translation>
    </message>
    <message>
        <source>恢复默认参数</source>
        <translation>恢復默認參數</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Show the time each reading was saved</source>
        <translation>顯示每筆讀數的儲存時間</translation>
    </message>
    <message>
        <source>Readings:</source>
        <translation>讀數方式：</translation>
    </message>
    <message>
        <source>Each printout</source>
        <translation>每次列印</translation>
    </message>
    <message>
        <source>One reading per stable load</source>
        <translation>每個穩定負載一筆讀數</translation>
    </message>
    <message>
        <source>Stable load</source>
        <translation>穩定負載</translation>
    </message>
    <message>
        <source>Samples in a row</source>
        <translation>連續樣本數</translation>
    </message>
    <message>
        <source>How many samples in a row must agree before the weight counts as stable.</source>
        <translation>重量視為穩定之前必須一致的連續樣本數。</translation>
    </message>
    <message>
        <source>May differ by</source>
        <translation>允許偏差</translation>
    </message>
    <message>
        <source>How far those samples may differ; 0: equal as printed.</source>
        <translation>這些樣本之間允許的差值；0 表示列印內容完全相同。</translation>
    </message>
    <message>
        <source>Stable mark</source>
        <translation>穩定標記</translation>
    </message>
    <message>
        <source>Text every stable sample carries, such as ST or S S; empty: none.</source>
        <translation>每個穩定樣本都帶有的文字，例如 ST 或 S S；留空表示無。</translation>
    </message>
    <message>
        <source>Motion mark</source>
        <translation>動態標記</translation>
    </message>
    <message>
        <source>Text a sample in motion carries, such as US, S D or ?; empty: none.</source>
        <translation>動態樣本帶有的文字，例如 US、S D 或 ?；留空表示無。</translation>
    </message>
    <message>
        <source>Least load</source>
        <translation>最小負載</translation>
    </message>
    <message>
        <source>A load weighs more than this; at or below it the scale counts as unloaded.</source>
        <translation>負載必須大於此值；等於或低於此值時視為秤已卸載。</translation>
    </message>
    <message>
        <source>A new stable weight is a new load</source>
        <translation>新的穩定重量視為新負載</translation>
    </message>
    <message>
        <source>Take a reading whenever the stable weight changes by more than the difference allowed, without unloading (adding to a pallet).</source>
        <translation>穩定重量的變化超過允許偏差時即記錄一筆讀數，無需卸載（例如向棧板上加貨）。</translation>
    </message>
    <message>
        <source>Integration…</source>
        <translation>整合…</translation>
    </message>
</context>
<context>
    <name>ExcelHelper</name>
    <message>
        <source>The file could not be written.</source>
        <translation>無法寫入文件。</translation>
    </message>
    <message>
        <source>Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 columns.</source>
        <translation>第 %1 行第 %2 列超出了 Excel 97-2003 工作表的範圍（%3 行，%4 列）。</translation>
    </message>
    <message>
        <source>No workbook is open.</source>
        <translation>沒有打開的工作簿。</translation>
    </message>
    <message>
        <source>The workbook is too large for an Excel 97-2003 file.</source>
        <translation>工作簿太大，無法保存為 Excel 97-2003 文件。</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 活頁簿 (*.xlsx)</translation>
    </message>
    <message>
        <source>Excel 97-2003 workbook (*.xls)</source>
        <translation>Excel 97-2003 活頁簿 (*.xls)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV 檔案 (*.csv)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>無法將工作簿保存為 %1。
%2</translation>
    </message>
    <message>
        <source>%1 is saved, but the system has no program to open it.</source>
        <translation>%1 已儲存，但系統中沒有能開啟它的程式。</translation>
    </message>
    <message>
        <source>Writing %1: row %2 of %3</source>
        <translation>正在寫入 %1：第 %2 列，共 %3 列</translation>
    </message>
    <message>
        <source>Closing and compressing the workbook %1…</source>
        <translation>正在關閉並壓縮活頁簿 %1…</translation>
    </message>
    <message>
        <source>Writing the file %1…</source>
        <translation>正在寫入檔案 %1…</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
An Excel workbook (*.xlsx) holds up to %3 rows: export the list to that format or to CSV.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表頭下最多只能容納 %2 行。
Excel 活頁簿 (*.xlsx) 最多可容納 %3 行：請將列表導出為該格式或 CSV。</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表頭下最多只能容納 %2 行。
請導出為 CSV，或縮小日期範圍或用關鍵字查找，然後再導出。</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel workbook sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 活頁簿的工作表在表頭下最多只能容納 %2 行。
請導出為 CSV，或縮小日期範圍或用關鍵字查找，然後再導出。</translation>
    </message>
    <message>
        <source>%1 is saved, but its checksum file %2 is not: %3</source>
        <translation>%1 已儲存，但其校驗和檔案 %2 未能儲存：%3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln cell(s) were longer than a cell holds and were cut to %1 characters.</source>
        <translation>
            <numerusform>%Ln 個儲存格超出儲存格可容納的長度，已截斷為 %1 個字元。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Server</source>
        <translation>伺服器</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>伺服器：</translation>
    </message>
    <message>
        <source>Station:</source>
        <translation>站點：</translation>
    </message>
    <message>
        <source>A libpq connection string or a postgresql:// URL; empty keeps the readings in Tarelog.db only. Every reading is stored in Tarelog.db first and sent on to the server; while the server cannot be reached, the readings wait and go later. The password comes from ~/.pgpass, PGPASSWORD or a service file, never from here. Empty station: the host name.</source>
        <translation>libpq 連線字串或 postgresql:// URL；留空則讀數只保存在 Tarelog.db 中。每個讀數先保存到 Tarelog.db，再傳送到伺服器；伺服器無法連線時，讀數會等待，稍後再傳送。密碼來自 ~/.pgpass、PGPASSWORD 或服務檔，絕不在此填寫。站點留空：使用主機名稱。</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>測試連線</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>正在測試…</translation>
    </message>
    <message>
        <source>No server: the readings stay in Tarelog.db.</source>
        <translation>未設定伺服器：讀數只保存在 Tarelog.db 中。</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>未連線：%1</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but the table SaveData cannot be used: %2</source>
        <translation>已連線到 PostgreSQL %1，但無法使用資料表 SaveData：%2</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1 as %2, but the server does not let this station add readings to SaveData.</source>
        <translation>已以 %2 身分連線到 PostgreSQL %1，但伺服器不允許本站點向 SaveData 新增讀數。</translation>
    </message>
    <message>
        <source>The stored server setting is not used: %1</source>
        <translation>已儲存的伺服器設定未被使用：%1</translation>
    </message>
    <message>
        <source>This server setting cannot be used: %1</source>
        <translation>無法使用此伺服器設定：%1</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>Server…</source>
        <translation>伺服器…</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>The server refuses this station's readings: %1</source>
        <translation>伺服器拒絕本站點的讀數：%1</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>This station</source>
        <translation>本站點</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>所有站點</translation>
    </message>
    <message>
        <source>Every station</source>
        <translation>全部站點</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>站點</translation>
    </message>
    <message>
        <source>The server could not be searched: %1</source>
        <translation>無法在伺服器上查找：%1</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting</source>
        <translation>伺服器：正在連線</translation>
    </message>
    <message>
        <source>Server: connected</source>
        <translation>伺服器：已連線</translation>
    </message>
    <message>
        <source>Server: offline since %1</source>
        <translation>伺服器：自 %1 起離線</translation>
    </message>
    <message>
        <source>Server: refused since %1</source>
        <translation>伺服器：自 %1 起拒絕接收</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>%1 cannot be opened (error %2)</source>
        <translation>無法開啟 %1（錯誤 %2）</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>伺服器在 %1 秒內沒有回應</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>伺服器關閉了連線</translation>
    </message>
</context>
<context>
    <name>PgConnection</name>
    <message>
        <source>not connected</source>
        <translation>未連線</translation>
    </message>
    <message>
        <source>not a connection string or a postgresql:// URL that libpq can read</source>
        <translation>不是 libpq 能讀取的連線字串或 postgresql:// URL</translation>
    </message>
    <message>
        <source>it holds a password; give the password through ~/.pgpass, PGPASSWORD or a service file instead</source>
        <translation>其中含有密碼；請改用 ~/.pgpass、PGPASSWORD 或服務檔提供密碼</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>伺服器在 %1 秒內沒有回應</translation>
    </message>
</context>
<context>
    <name>PortOpenError</name>
    <message>
        <source>the device is not present</source>
        <translation>設備不存在</translation>
    </message>
    <message>
        <source>no permission to use the device; add yourself to the group %1 (sudo adduser $USER %1) and log in again</source>
        <translation>沒有使用該設備的權限：請把自己加入 %1 組（sudo adduser $USER %1），然後重新登錄</translation>
    </message>
    <message>
        <source>in use by %1 (PID %2)</source>
        <translation>正被 %1（PID %2）佔用</translation>
    </message>
    <message>
        <source>in use by another program (PID %1)</source>
        <translation>正被另一個程序（PID %1）佔用</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>正被另一個程序佔用</translation>
    </message>
    <message>
        <source>the serial port could not be set up</source>
        <translation>無法設置串口</translation>
    </message>
</context>
<context>
    <name>RequestCommand</name>
    <message>
        <source>SI: the weight now</source>
        <translation>SI：目前重量</translation>
    </message>
    <message>
        <source>S: the stable weight</source>
        <translation>S：穩定重量</translation>
    </message>
    <message>
        <source>P: print</source>
        <translation>P：列印</translation>
    </message>
    <message>
        <source>W: weight</source>
        <translation>W：重量</translation>
    </message>
    <message>
        <source>ESC P: print</source>
        <translation>ESC P：列印</translation>
    </message>
    <message>
        <source>The command ends with a single backslash; write \\ for a backslash.</source>
        <translation>命令以單個反斜線結尾；反斜線本身請寫作 \\。</translation>
    </message>
    <message>
        <source>\x must be followed by one or two hexadecimal digits, as in \x1B.</source>
        <translation>\x 後面必須跟一到兩位十六進位數字，例如 \x1B。</translation>
    </message>
    <message>
        <source>Unknown escape \%1: use \r, \n, \t, \e, \0, \\ or \xHH.</source>
        <translation>未知的跳脫字元 \%1：請使用 \r、\n、\t、\e、\0、\\ 或 \xHH。</translation>
    </message>
</context>
<context>
    <name>CReadingCommitter</name>
    <message>
        <source>Tarelog.db cannot be opened</source>
        <translation>無法開啟 Tarelog.db</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting, offline since %1</source>
        <translation>伺服器：正在連線，自 %1 起離線</translation>
    </message>
    <message>
        <source>Server: offline</source>
        <translation>伺服器：離線</translation>
    </message>
    <message>
        <source>Server: refused</source>
        <translation>伺服器：拒絕接收</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) waiting</source>
        <translation>
            <numerusform>%Ln 筆讀數等待傳送</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) set aside</source>
        <translation>
            <numerusform>%Ln 筆讀數被擱置</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln 筆待傳</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln set aside</source>
        <translation>
            <numerusform>%Ln 筆擱置</numerusform>
        </translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>已擱置：%1</translation>
    </message>
    <message>
        <source>This station on the server: %1</source>
        <translation>本站點在伺服器上的名稱：%1</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>the server holds another reading %1 of this Tarelog.db (stored %2); is a copy of this file sending too?</source>
        <translation>伺服器上已有本 Tarelog.db 的另一筆讀數 %1（儲存於 %2）；是否有本檔案的副本也在傳送？</translation>
    </message>
    <message>
        <source>never</source>
        <translation>從未</translation>
    </message>
    <message>
        <source>the station name "%1" belongs to another Tarelog.db, on host %2 (last sent: %3); nothing of this file was stored. If this PC replaces that one, confirm it in the server panel.</source>
        <translation>站點名稱「%1」屬於另一個 Tarelog.db（主機 %2，最後傳送：%3）；本檔案的讀數均未儲存。如果本電腦取代了那台電腦，請在伺服器面板中確認。</translation>
    </message>
    <message>
        <source>the readings the server refused could not be noted in Tarelog.db</source>
        <translation>無法在 Tarelog.db 中記錄伺服器拒絕的讀數</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>On the server this station is now called "%1" (until now "%2"). Its readings sent so far keep the name they were sent under.</source>
        <translation>本站點在伺服器上現名為「%1」（此前為「%2」）。已傳送的讀數保留傳送時的名稱。</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Connected to PostgreSQL %1 as %2 (text stored as UTF-8); this station may add readings.</source>
        <translation>已以 %2 身分連線到 PostgreSQL %1（文字以 UTF-8 儲存）；本站點可以新增讀數。</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but its database stores text as %2, not UTF-8: readings with characters %2 lacks (Chinese text, for one) could not be stored there. Use a database created with ENCODING 'UTF8'.</source>
        <translation>已連線到 PostgreSQL %1，但其資料庫以 %2 而非 UTF-8 儲存文字：含有 %2 所缺字元（例如中文）的讀數無法儲存在那裡。請使用以 ENCODING 'UTF8' 建立的資料庫。</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>Received</source>
        <translation>接收時間</translation>
    </message>
    <message>
        <source>On the server</source>
        <translation>伺服器上</translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>已擱置：%1</translation>
    </message>
    <message>
        <source>Deleted on the server %1</source>
        <translation>已於 %1 在伺服器上刪除</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>This PC replaces the one on host %1 as station "%2"</source>
        <translation>本電腦取代主機 %1 上的那台，作為站點「%2」</translation>
    </message>
    <message>
        <source>The server records it; from then on it refuses the other file's readings.</source>
        <translation>伺服器會記錄此事；此後拒絕另一個檔案的讀數。</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Tarelog is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY. The licence:</source>
        <translation>Tarelog 是自由軟體：您可以依據 GNU 通用公共授權條款第 3 版或（由您選擇）任何更新的版本（GPL-3.0-or-later）使用、研究、分享和修改它。本程式不提供任何擔保。授權條款全文：</translation>
    </message>
</context>
<context>
    <name>Integrity</name>
    <message>
        <source>the file cannot be opened</source>
        <translation>無法開啟該檔案</translation>
    </message>
    <message>
        <source>the file has no identity</source>
        <translation>該檔案沒有識別碼</translation>
    </message>
    <message>
        <source>reading %1: changed outside Tarelog</source>
        <translation>記錄 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>readings %1: changed outside Tarelog</source>
        <translation>記錄 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>reading %1: removed outside Tarelog</source>
        <translation>記錄 %1：在 Tarelog 之外被刪除</translation>
    </message>
    <message>
        <source>readings %1: removed outside Tarelog</source>
        <translation>記錄 %1：在 Tarelog 之外被刪除</translation>
    </message>
    <message>
        <source>reading %1: not sealed by Tarelog</source>
        <translation>記錄 %1：未經 Tarelog 封簽</translation>
    </message>
    <message>
        <source>readings %1: not sealed by Tarelog</source>
        <translation>記錄 %1：未經 Tarelog 封簽</translation>
    </message>
    <message>
        <source>audit entry %1: changed outside Tarelog</source>
        <translation>稽核條目 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>audit entries %1: changed outside Tarelog</source>
        <translation>稽核條目 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>audit entry %1: removed outside Tarelog</source>
        <translation>稽核條目 %1：在 Tarelog 之外被刪除</translation>
    </message>
    <message>
        <source>audit entries %1: removed outside Tarelog</source>
        <translation>稽核條目 %1：在 Tarelog 之外被刪除</translation>
    </message>
    <message>
        <source>audit entry %1: not written by Tarelog</source>
        <translation>稽核條目 %1：並非由 Tarelog 寫入</translation>
    </message>
    <message>
        <source>audit entries %1: not written by Tarelog</source>
        <translation>稽核條目 %1：並非由 Tarelog 寫入</translation>
    </message>
    <message>
        <source>The file cannot be checked: %1</source>
        <translation>無法檢查該檔案：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s)</source>
        <translation>
            <numerusform>%n 筆記錄</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, none sealed yet: the file has not been opened by a Tarelog that seals its readings</source>
        <translation>%1，尚未封簽：該檔案還未被具有封簽功能的 Tarelog 開啟過</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) recorded</source>
        <translation>
            <numerusform>已記錄 %n 項變更</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, check stopped</source>
        <translation>%1，%2，檢查已中止</translation>
    </message>
    <message>
        <source>%1, %2, all intact</source>
        <translation>%1，%2，全部完好</translation>
    </message>
    <message numerus="yes">
        <source>%1, %2, %n finding(s)</source>
        <translation>
            <numerusform>%1，%2，發現 %n 處問題</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutboxStatus</name>
    <message>
        <source>%1: connecting</source>
        <translation>%1：正在連線</translation>
    </message>
    <message>
        <source>%1: connected</source>
        <translation>%1：已連線</translation>
    </message>
    <message>
        <source>%1: offline since %2</source>
        <translation>%1：自 %2 起離線</translation>
    </message>
    <message>
        <source>%1: offline</source>
        <translation>%1：離線</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s) waiting</source>
        <translation>
            <numerusform>%n 筆讀數等待</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n waiting</source>
        <translation>
            <numerusform>%n 筆等待</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditCommand</name>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>已為 %n 筆舊記錄加封簽</numerusform>
        </translation>
    </message>
    <message>
        <source>reading %1: %2 corrected from “%3” to “%4”</source>
        <translation>記錄 %1：%2 由「%3」更正為「%4」</translation>
    </message>
    <message>
        <source>reading %1 deleted</source>
        <translation>記錄 %1 已刪除</translation>
    </message>
    <message>
        <source>reading %1 marked deleted</source>
        <translation>記錄 %1 已標記為刪除</translation>
    </message>
    <message>
        <source>setting %1 changed from “%2” to “%3”</source>
        <translation>設定 %1 由「%2」改為「%3」</translation>
    </message>
    <message>
        <source>reason: %1</source>
        <translation>原因：%1</translation>
    </message>
</context>
<context>
    <name>SealProgress</name>
    <message>
        <source>Sealing the readings stored before this version of Tarelog…</source>
        <translation>正在為此版本 Tarelog 之前儲存的記錄加封簽…</translation>
    </message>
</context>
<context>
    <name>CReasonDlg</name>
    <message>
        <source>Reason (required):</source>
        <translation>原因（必填）：</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>原因：</translation>
    </message>
    <message>
        <source>Why? Choose an earlier reason or type one</source>
        <translation>為什麼？請選擇以前的原因或輸入新原因</translation>
    </message>
</context>
<context>
    <name>CHistoryDlg</name>
    <message>
        <source>History of reading %1</source>
        <translation>記錄 %1 的歷史</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, not sealed.</source>
        <translation>記錄 %1，儲存於 %2，未封簽。</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, sealed %3.</source>
        <translation>記錄 %1，儲存於 %2，封簽 %3。</translation>
    </message>
    <message>
        <source>When</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Who</source>
        <translation>操作人</translation>
    </message>
    <message>
        <source>What</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>原值</translation>
    </message>
    <message>
        <source>After</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>%1 corrected</source>
        <translation>更正 %1</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>已刪除</translation>
    </message>
    <message>
        <source>Marked deleted</source>
        <translation>標記為刪除</translation>
    </message>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>已為 %n 筆舊記錄加封簽</numerusform>
        </translation>
    </message>
    <message>
        <source>Setting %1 changed</source>
        <translation>設定 %1 已變更</translation>
    </message>
</context>
<context>
    <name>CIntegrationSetDlg</name>
    <message>
        <source>Integration</source>
        <translation>整合</translation>
    </message>
    <message>
        <source>Every stored reading can go on to other systems as JSON, in order and at least once. Passwords and tokens are read from files readable by you only (chmod 600); an MQTT password may also come from TARELOG_MQTT_PASSWORD.</source>
        <translation>每筆已儲存的讀數都可以 JSON 形式依序、至少一次地傳送給其他系統。密碼和權杖從只有您能讀取的檔案中讀取（chmod 600）；MQTT 密碼也可來自 TARELOG_MQTT_PASSWORD。</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>測試</translation>
    </message>
    <message>
        <source>MQTT broker</source>
        <translation>MQTT 代理</translation>
    </message>
    <message>
        <source>the system&apos;s CAs</source>
        <translation>系統的 CA</translation>
    </message>
    <message>
        <source>none</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>位址</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 檔案</translation>
    </message>
    <message>
        <source>Password file</source>
        <translation>密碼檔案</translation>
    </message>
    <message>
        <source>Webhook</source>
        <translation>Webhook</translation>
    </message>
    <message>
        <source>Token file</source>
        <translation>權杖檔案</translation>
    </message>
    <message>
        <source>Local web page and API</source>
        <translation>本機網頁和 API</translation>
    </message>
    <message>
        <source>off; 8080 for 127.0.0.1:8080</source>
        <translation>關閉；8080 即 127.0.0.1:8080</translation>
    </message>
    <message>
        <source>needed unless it listens on 127.0.0.1</source>
        <translation>除非只監聽 127.0.0.1，否則必須提供</translation>
    </message>
    <message>
        <source>Listen on</source>
        <translation>監聽</translation>
    </message>
    <message>
        <source>Trying…</source>
        <translation>正在嘗試…</translation>
    </message>
    <message>
        <source>It works.</source>
        <translation>可以使用。</translation>
    </message>
    <message>
        <source>No broker is set.</source>
        <translation>未設定代理。</translation>
    </message>
    <message>
        <source>No webhook is set.</source>
        <translation>未設定 Webhook。</translation>
    </message>
    <message>
        <source>The web page is off.</source>
        <translation>網頁已關閉。</translation>
    </message>
    <message>
        <source>listening on %1 needs a token file: only 127.0.0.1 may go without</source>
        <translation>監聽 %1 需要權杖檔案：只有 127.0.0.1 可以不用</translation>
    </message>
    <message>
        <source>%1 port %2: %3</source>
        <translation>%1 連接埠 %2：%3</translation>
    </message>
    <message>
        <source>It can listen there.</source>
        <translation>可以在此監聽。</translation>
    </message>
</context>
<context>
    <name>CSaveFileDialog</name>
    <message>
        <source>Folder</source>
        <translation>資料夾</translation>
    </message>
</context>
<context>
    <name>CLiveCheckPanel</name>
    <message>
        <source>Qn %1 %2</source>
        <translation>Qn %1 %2</translation>
    </message>
    <message>
        <source>T1 %1</source>
        <translation>T1 %1</translation>
    </message>
    <message>
        <source>T2 %1</source>
        <translation>T2 %1</translation>
    </message>
    <message>
        <source>upper %1</source>
        <translation>上限 %1</translation>
    </message>
    <message>
        <source>Waiting for a pack</source>
        <translation>等待稱量</translation>
    </message>
    <message numerus="yes">
        <source>Lot %1: %n pack(s)</source>
        <translation>
            <numerusform>批次 %1：%n 件</numerusform>
        </translation>
    </message>
    <message>
        <source>mean %1 %2</source>
        <translation>平均 %1 %2</translation>
    </message>
    <message>
        <source>below T1 %1 %</source>
        <translation>低於 T1 %1 %</translation>
    </message>
    <message>
        <source>below T2 %1</source>
        <translation>低於 T2 %1</translation>
    </message>
    <message>
        <source>The lot meets the rules</source>
        <translation>本批合格</translation>
    </message>
    <message>
        <source>The lot fails: %1</source>
        <translation>本批不合格：%1</translation>
    </message>
</context>
<context>
    <name>CProductsDlg</name>
    <message>
        <source>Products</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>The data line of the printout whose value holds the weight (1 to 9); 1 for a scale that streams its weight.</source>
        <translation>列印單中含重量的資料行（1 到 9）；連續傳送重量的秤為 1。</translation>
    </message>
    <message>
        <source>TNE from the legal table</source>
        <translation>按法定表的允許短缺量</translation>
    </message>
    <message>
        <source>My own TNE</source>
        <translation>自訂允許短缺量</translation>
    </message>
    <message>
        <source>My own T1 and T2</source>
        <translation>自訂 T1 和 T2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>代碼</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>標示淨含量 Qn</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>單位</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>皮重</translation>
    </message>
    <message>
        <source>Weight in data line</source>
        <translation>重量所在資料行</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>允許短缺量</translation>
    </message>
    <message>
        <source>Own limits</source>
        <translation>自訂限值</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>Save product</source>
        <translation>儲存商品</translation>
    </message>
    <message>
        <source>Lots and lists</source>
        <translation>批次與列表</translation>
    </message>
    <message>
        <source>Date range (today in the live check)</source>
        <translation>日期範圍（即時檢查中為今天）</translation>
    </message>
    <message>
        <source>A lot is named by</source>
        <translation>批次按</translation>
    </message>
    <message>
        <source>Show product, net and zone in the lists and exports</source>
        <translation>在列表和匯出中顯示商品、淨重和區間</translation>
    </message>
    <message>
        <source>Give the TNE.</source>
        <translation>請輸入允許短缺量。</translation>
    </message>
    <message>
        <source>Give T1 and T2.</source>
        <translation>請輸入 T1 和 T2。</translation>
    </message>
    <message>
        <source>TNE %1 %2 (legal table)</source>
        <translation>允許短缺量 %1 %2（法定表）</translation>
    </message>
    <message>
        <source>TNE %1 %2</source>
        <translation>允許短缺量 %1 %2</translation>
    </message>
    <message>
        <source>T1 %1 %2</source>
        <translation>T1 %1 %2</translation>
    </message>
    <message>
        <source>T2 %1 %2</source>
        <translation>T2 %1 %2</translation>
    </message>
    <message>
        <source>There is a product &quot;%1&quot; already.</source>
        <translation>已有商品「%1」。</translation>
    </message>
    <message>
        <source>The product could not be stored: %1</source>
        <translation>無法儲存商品：%1</translation>
    </message>
    <message>
        <source>Remove the product &quot;%1&quot;? Its readings keep its name.</source>
        <translation>刪除商品「%1」？其稱量記錄保留該名稱。</translation>
    </message>
</context>
<context>
    <name>CStatisticsDlg</name>
    <message>
        <source>Lot statistics</source>
        <translation>批次統計</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Date range</source>
        <translation>日期範圍</translation>
    </message>
    <message>
        <source>Lot by</source>
        <translation>批次按</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>數據</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>件數 (n)</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>標準差</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>全距</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>低於 T1（含 T2）</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>Run chart</source>
        <translation>運行圖</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方圖</translation>
    </message>
    <message>
        <source>X̄/s chart</source>
        <translation>X̄/s 管制圖</translation>
    </message>
    <message>
        <source>Report (PDF)…</source>
        <translation>報告 (PDF)…</translation>
    </message>
    <message>
        <source>Qn %1</source>
        <translation>Qn %1</translation>
    </message>
    <message>
        <source>upper %1</source>
        <translation>上限 %1</translation>
    </message>
    <message>
        <source>No packs in this lot.</source>
        <translation>本批沒有包裝件。</translation>
    </message>
    <message>
        <source>The lot meets the rules.</source>
        <translation>本批合格。</translation>
    </message>
    <message>
        <source>The lot fails: %1.</source>
        <translation>本批不合格：%1。</translation>
    </message>
    <message>
        <source>Lot report %1</source>
        <translation>批次報告 %1</translation>
    </message>
    <message>
        <source>Save the lot report</source>
        <translation>儲存批次報告</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 檔案 (*.pdf)</translation>
    </message>
    <message>
        <source>The report could not be written: %1</source>
        <translation>無法寫入報告：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n 筆選取的記錄</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LotCharts</name>
    <message>
        <source>Subgroup of five</source>
        <translation>五件一組</translation>
    </message>
    <message>
        <source>Centre %1</source>
        <translation>中心線 %1</translation>
    </message>
    <message>
        <source>UCL %1</source>
        <translation>上管制界限 %1</translation>
    </message>
    <message>
        <source>LCL %1</source>
        <translation>下管制界限 %1</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方圖</translation>
    </message>
    <message>
        <source>Mean of five (X̄)</source>
        <translation>五件平均 (X̄)</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>淨重</translation>
    </message>
    <message>
        <source>Pack</source>
        <translation>件</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>件數</translation>
    </message>
    <message>
        <source>Qn %1</source>
        <translation>Qn %1</translation>
    </message>
    <message>
        <source>Run chart</source>
        <translation>運行圖</translation>
    </message>
    <message>
        <source>Standard deviation of five (s)</source>
        <translation>五件標準差 (s)</translation>
    </message>
    <message>
        <source>T1 %1</source>
        <translation>T1 %1</translation>
    </message>
    <message>
        <source>T2 %1</source>
        <translation>T2 %1</translation>
    </message>
    <message>
        <source>Upper %1</source>
        <translation>上限 %1</translation>
    </message>
</context>
<context>
    <name>ZoneStyle</name>
    <message>
        <source>Good</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>Short: below T1</source>
        <translation>短缺：低於 T1</translation>
    </message>
    <message>
        <source>Reject: below T2</source>
        <translation>剔除：低於 T2</translation>
    </message>
    <message>
        <source>Over the upper limit</source>
        <translation>超過上限</translation>
    </message>
    <message>
        <source>No weight</source>
        <translation>無重量</translation>
    </message>
    <message>
        <source>the mean is below the nominal quantity</source>
        <translation>平均值低於標示淨含量</translation>
    </message>
    <message>
        <source>more than 2.5 % of the packs are below T1</source>
        <translation>超過 2.5 % 的包裝件低於 T1</translation>
    </message>
    <message>
        <source>a pack is below T2</source>
        <translation>有包裝件低於 T2</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
</context>
<context>
    <name>FillingCheck</name>
    <message>
        <source>The nominal quantity must be a number above 0.</source>
        <translation>標示淨含量必須是大於 0 的數。</translation>
    </message>
    <message>
        <source>Give both T1 and T2, or neither.</source>
        <translation>T1 和 T2 要麼都填，要麼都不填。</translation>
    </message>
    <message>
        <source>Give either a TNE or T1 and T2, not both.</source>
        <translation>請填允許短缺量或 T1 和 T2，不要同時填。</translation>
    </message>
    <message>
        <source>T2 must lie below T1, and T1 not above the nominal quantity.</source>
        <translation>T2 必須低於 T1，且 T1 不得高於標示淨含量。</translation>
    </message>
    <message>
        <source>The TNE must be above 0 and below the nominal quantity.</source>
        <translation>允許短缺量必須大於 0 且小於標示淨含量。</translation>
    </message>
    <message>
        <source>Below 5 g or 5 ml the table gives no TNE: give T1 and T2.</source>
        <translation>低於 5 g 或 5 ml 時法定表沒有允許短缺量：請填 T1 和 T2。</translation>
    </message>
    <message>
        <source>The table knows g, kg, ml and l only: for this unit give a TNE or T1 and T2.</source>
        <translation>法定表只適用於 g、kg、ml 和 l：此單位請填允許短缺量或 T1 和 T2。</translation>
    </message>
    <message>
        <source>The upper limit must not lie below the nominal quantity.</source>
        <translation>上限不得低於標示淨含量。</translation>
    </message>
    <message>
        <source>The product needs a name.</source>
        <translation>商品需要名稱。</translation>
    </message>
    <message>
        <source>The weight&apos;s slot must be 1 to 9.</source>
        <translation>重量所在資料行必須是 1 到 9。</translation>
    </message>
    <message>
        <source>The tare must be 0 or more.</source>
        <translation>皮重必須為 0 或以上。</translation>
    </message>
    <message>
        <source>The product needs a unit.</source>
        <translation>商品需要單位。</translation>
    </message>
</context>
<context>
    <name>LotReport</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 至 %2</translation>
    </message>
    <message>
        <source>All readings of the product</source>
        <translation>該商品的全部記錄</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>低於 T1（含 T2）</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>FAIL: %1</source>
        <translation>不合格：%1</translation>
    </message>
    <message>
        <source>Lot report: %1</source>
        <translation>批次報告：%1</translation>
    </message>
    <message>
        <source>Lot</source>
        <translation>批次</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>淨重</translation>
    </message>
    <message>
        <source>No more than 2.5 % of the packs below T1</source>
        <translation>低於 T1 的包裝件不超過 2.5 %</translation>
    </message>
    <message>
        <source>No pack below T2</source>
        <translation>沒有包裝件低於 T2</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>標示淨含量 Qn</translation>
    </message>
    <message>
        <source>None.</source>
        <translation>無。</translation>
    </message>
    <message>
        <source>PASS: the lot meets the rules</source>
        <translation>合格：本批符合規定</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>件數 (n)</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>時段</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>列印時間</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>全距</translation>
    </message>
    <message>
        <source>Readings below T1</source>
        <translation>低於 T1 的記錄</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>標準差</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工作站</translation>
    </message>
    <message>
        <source>T1</source>
        <translation>T1</translation>
    </message>
    <message>
        <source>T2</source>
        <translation>T2</translation>
    </message>
    <message>
        <source>TNE (legal table)</source>
        <translation>允許短缺量（法定表）</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>允許短缺量</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>皮重</translation>
    </message>
    <message>
        <source>The mean is at least Qn</source>
        <translation>平均值不低於 Qn</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>區間</translation>
    </message>
    <message>
        <source>the lot holds no pack</source>
        <translation>本批沒有包裝件</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n 筆選取的記錄</numerusform>
        </translation>
    </message>
</context>
</TS>
