<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CConnectDlg</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>8 data bits</source>
        <translation>8 数据位</translation>
    </message>
    <message>
        <source>7 data bits</source>
        <translation>7 数据位</translation>
    </message>
    <message>
        <source>No parity</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>Even parity</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>Odd parity</source>
        <translation>奇校验</translation>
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
        <translation>无流控</translation>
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
        <translation>序号</translation>
    </message>
    <message>
        <source>Save date(%s-%s)</source>
        <translation>保存数据(%s到%s)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>查看记录</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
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
        <translation>未选择</translation>
    </message>
    <message>
        <source>Really delete this record？
Unrecoverable Delete after！！！</source>
        <translation>确定删除这个记录？
删除后将不可恢复！！！</translation>
    </message>
    <message>
        <source>Really delete these record？
Unrecoverable Delete after！！！</source>
        <translation>确定删除这些记录？
删除后将不可恢复！！！</translation>
    </message>
</context>
<context>
    <name>CStatusLine</name>
    <message>
        <source>No port</source>
        <translation>无端口</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Waiting for the device</source>
        <translation>等待设备</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>已关闭</translation>
    </message>
    <message>
        <source>Open failed: %1</source>
        <translation>打开失败：%1</translation>
    </message>
    <message>
        <source>Readings today: %1</source>
        <translation>今日读数：%1</translation>
    </message>
    <message>
        <source>Last reading: none</source>
        <translation>最近读数：无</translation>
    </message>
    <message>
        <source>Last reading: %1</source>
        <translation>最近读数：%1</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>Tarelog - scale data logger - www.tarelog.example</source>
        <translation>Tarelog 电子秤数据记录器 - www.tarelog.example</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>查看记录</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>No baud rate is chosen. Choose the scale's baud rate in the list and try again.</source>
        <translation>没有选择波特率。请在列表中选择电子秤的波特率，然后重试。</translation>
    </message>
    <message>
        <source>The serial port could not be set up.</source>
        <translation>无法设置串口。</translation>
    </message>
    <message>
        <source>Open successfully</source>
        <translation>打开成功</translation>
    </message>
    <message>
        <source>Open fail</source>
        <translation>打开失败</translation>
    </message>
    <message>
        <source>AboutTarelog(&amp;A)...</source>
        <translation>关于 Tarelog(&amp;A)...</translation>
    </message>
    <message>
        <source>Tarelog.db cannot be written here, so weighings will not be stored. Start Tarelog in a folder you may write to.</source>
        <translation>此处无法写入 Tarelog.db，称重数据将不会被保存。请在可写入的文件夹中启动 Tarelog。</translation>
    </message>
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>秤的串口已断开，正在等待它重新连接</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>The name of line 1</source>
        <translation>第一行名称</translation>
    </message>
    <message>
        <source>The name of line 2</source>
        <translation>第二行名称</translation>
    </message>
    <message>
        <source>The name of line 3</source>
        <translation>第三行名称</translation>
    </message>
    <message>
        <source>The name of line 4</source>
        <translation>第四行名称</translation>
    </message>
    <message>
        <source>The name of line 5</source>
        <translation>第五行名称</translation>
    </message>
    <message>
        <source>The name of line 6</source>
        <translation>第六行名称</translation>
    </message>
    <message>
        <source>The name of line 7</source>
        <translation>第七行名称</translation>
    </message>
    <message>
        <source>The name of line 8</source>
        <translation>第八行名称</translation>
    </message>
    <message>
        <source>The name of line 9</source>
        <translation>第九行名称</translation>
    </message>
    <message>
        <source>Custom parameter 1</source>
        <translation>自定义参数一</translation>
    </message>
    <message>
        <source>Custom parameter 2</source>
        <translation>自定义参数二</translation>
    </message>
    <message>
        <source>Custom parameter 3</source>
        <translation>自定义参数三</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>Weighing&amp;Time</source>
        <translation>计重带时间</translation>
    </message>
    <message>
        <source>Counting&amp;Time</source>
        <translation>计数带时间</translation>
    </message>
    <message>
        <source>Counting&amp;Sku&amp;Time</source>
        <translation>计数带编号和名称</translation>
    </message>
    <message>
        <source>lines valid data</source>
        <translation>行有效数据</translation>
    </message>
    <message>
        <source>Data logging settings</source>
        <translation>数据记录设置</translation>
    </message>
    <message>
        <source>jump over</source>
        <translation>跳过</translation>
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
        <translation>这边的名称表示的是收到的数据对应的名称,如果留空则按收到的名称</translation>
    </message>
    <message>
        <source>The parameter indicates a custom input parameter, 
leaving it blank to indicate that the custom parameter is not used</source>
        <translation>这边的参数表示自定义输入参数,留空则表示不使用这个自定义参数</translation>
    </message>
    <message>
        <source>恢复默认参数</source>
        <translation>恢复默认参数</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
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
        <translation>无法写入文件。</translation>
    </message>
    <message>
        <source>Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 columns.</source>
        <translation>第 %1 行第 %2 列超出了 Excel 97-2003 工作表的范围（%3 行，%4 列）。</translation>
    </message>
    <message>
        <source>No workbook is open.</source>
        <translation>没有打开的工作簿。</translation>
    </message>
    <message>
        <source>The workbook is too large for an Excel 97-2003 file.</source>
        <translation>工作簿太大，无法保存为 Excel 97-2003 文件。</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Excel 97-2003 Files (*.xls)</source>
        <translation>Excel 97-2003 文件 (*.xls)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>Writing the workbook…</source>
        <translation>正在写入工作簿…</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>无法将工作簿保存为 %1。
%2</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表头下最多只能容纳 %2 行。
请缩小日期范围或用关键字查找，然后再导出。</translation>
    </message>
</context>
<context>
    <name>PortOpenError</name>
    <message>
        <source>the device is not present</source>
        <translation>设备不存在</translation>
    </message>
    <message>
        <source>no permission to use the device; add yourself to the group %1 (sudo adduser $USER %1) and log in again</source>
        <translation>没有使用该设备的权限：请把自己加入 %1 组（sudo adduser $USER %1），然后重新登录</translation>
    </message>
    <message>
        <source>in use by %1 (PID %2)</source>
        <translation>正被 %1（PID %2）占用</translation>
    </message>
    <message>
        <source>in use by another program (PID %1)</source>
        <translation>正被另一个程序（PID %1）占用</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>正被另一个程序占用</translation>
    </message>
    <message>
        <source>the serial port could not be set up</source>
        <translation>无法设置串口</translation>
    </message>
</context>
</TS>
