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
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>秤的串口已斷開，正在等待它重新連接</translation>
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
        <source>Excel 97-2003 Files (*.xls)</source>
        <translation>Excel 97-2003 檔案 (*.xls)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>Writing the workbook…</source>
        <translation>正在寫入工作簿…</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>無法將工作簿保存為 %1。
%2</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表頭下最多只能容納 %2 行。
請縮小日期範圍或用關鍵字查找，然後再導出。</translation>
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
</TS>
