<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CConnectDlg</name>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>8 data bits</source>
        <translation>8 data bits</translation>
    </message>
    <message>
        <source>7 data bits</source>
        <translation>7 data bits</translation>
    </message>
    <message>
        <source>No parity</source>
        <translation>No parity</translation>
    </message>
    <message>
        <source>Even parity</source>
        <translation>Even parity</translation>
    </message>
    <message>
        <source>Odd parity</source>
        <translation>Odd parity</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 stop bit</translation>
    </message>
    <message>
        <source>2 stop bits</source>
        <translation>2 stop bits</translation>
    </message>
    <message>
        <source>No flow control</source>
        <translation>No flow control</translation>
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
        <translation>Id</translation>
    </message>
    <message>
        <source>Save date(%s-%s)</source>
        <translation>Save date(%s-%s)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Unselected</source>
        <translation>Unselected</translation>
    </message>
    <message>
        <source>Really delete this record？
Unrecoverable Delete after！！！</source>
        <translation>Really delete this record？
Unrecoverable Delete after！！！</translation>
    </message>
    <message>
        <source>Really delete these record？
Unrecoverable Delete after！！！</source>
        <translation>Really delete these record？
Unrecoverable Delete after！！！</translation>
    </message>
</context>
<context>
    <name>CStatusLine</name>
    <message>
        <source>No port</source>
        <translation>No port</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Waiting for the device</source>
        <translation>Waiting for the device</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>Open failed: %1</source>
        <translation>Open failed: %1</translation>
    </message>
    <message>
        <source>Readings today: %1</source>
        <translation>Readings today: %1</translation>
    </message>
    <message>
        <source>Last reading: none</source>
        <translation>Last reading: none</translation>
    </message>
    <message>
        <source>Last reading: %1</source>
        <translation>Last reading: %1</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>Tarelog - scale data logger - www.tarelog.example</source>
        <translation>Tarelog - scale data logger - www.tarelog.example</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>No baud rate is chosen. Choose the scale's baud rate in the list and try again.</source>
        <translation>No baud rate is chosen. Choose the scale's baud rate in the list and try again.</translation>
    </message>
    <message>
        <source>The serial port could not be set up.</source>
        <translation>The serial port could not be set up.</translation>
    </message>
    <message>
        <source>Open successfully</source>
        <translation>Open successfully</translation>
    </message>
    <message>
        <source>Open fail</source>
        <translation>Open fail</translation>
    </message>
    <message>
        <source>AboutTarelog(&amp;A)...</source>
        <translation>AboutTarelog(&amp;A)...</translation>
    </message>
    <message>
        <source>Tarelog.db cannot be written here, so weighings will not be stored. Start Tarelog in a folder you may write to.</source>
        <translation>Tarelog.db cannot be written here, so weighings will not be stored. Start Tarelog in a folder you may write to.</translation>
    </message>
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>The scale's port went away; waiting for it to come back</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>The name of line 1</source>
        <translation>The name of line 1</translation>
    </message>
    <message>
        <source>The name of line 2</source>
        <translation>The name of line 2</translation>
    </message>
    <message>
        <source>The name of line 3</source>
        <translation>The name of line 3</translation>
    </message>
    <message>
        <source>The name of line 4</source>
        <translation>The name of line 4</translation>
    </message>
    <message>
        <source>The name of line 5</source>
        <translation>The name of line 5</translation>
    </message>
    <message>
        <source>The name of line 6</source>
        <translation>The name of line 6</translation>
    </message>
    <message>
        <source>The name of line 7</source>
        <translation>The name of line 7</translation>
    </message>
    <message>
        <source>The name of line 8</source>
        <translation>The name of line 8</translation>
    </message>
    <message>
        <source>The name of line 9</source>
        <translation>The name of line 9</translation>
    </message>
    <message>
        <source>Custom parameter 1</source>
        <translation>Custom parameter 1</translation>
    </message>
    <message>
        <source>Custom parameter 2</source>
        <translation>Custom parameter 2</translation>
    </message>
    <message>
        <source>Custom parameter 3</source>
        <translation>Custom parameter 3</translation>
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
        <translation>Weighing&amp;Time</translation>
    </message>
    <message>
        <source>Counting&amp;Time</source>
        <translation>Counting&amp;Time</translation>
    </message>
    <message>
        <source>Counting&amp;Sku&amp;Time</source>
        <translation>Counting&amp;Sku&amp;Time</translation>
    </message>
    <message>
        <source>lines valid data</source>
        <translation>lines valid data</translation>
    </message>
    <message>
        <source>Data logging settings</source>
        <translation>Data logging settings</translation>
    </message>
    <message>
        <source>jump over</source>
        <translation>jump over</translation>
    </message>
    <message>
        <source>lines</source>
        <translation>lines</translation>
    </message>
    <message>
        <source>共</source>
        <translation></translation>
    </message>
    <message>
        <source>The name indicates the name of the received data, and if left blank, the name is received</source>
        <translation>The name indicates the name of the received data, and if left blank, the name is received</translation>
    </message>
    <message>
        <source>The parameter indicates a custom input parameter, 
leaving it blank to indicate that the custom parameter is not used</source>
        <translation>The parameter indicates a custom input parameter, 
leaving it blank to indicate that the custom parameter is not used</translation>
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
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 columns.</source>
        <translation>Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 columns.</translation>
    </message>
    <message>
        <source>No workbook is open.</source>
        <translation>No workbook is open.</translation>
    </message>
    <message>
        <source>The workbook is too large for an Excel 97-2003 file.</source>
        <translation>The workbook is too large for an Excel 97-2003 file.</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Excel 97-2003 Files (*.xls)</source>
        <translation>Excel 97-2003 Files (*.xls)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>Writing the workbook…</source>
        <translation>Writing the workbook…</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>The workbook could not be saved as %1.
%2</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Narrow the date range or search with a keyword, then export again.</source>
        <translation>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Narrow the date range or search with a keyword, then export again.</translation>
    </message>
</context>
<context>
    <name>PortOpenError</name>
    <message>
        <source>the device is not present</source>
        <translation>the device is not present</translation>
    </message>
    <message>
        <source>no permission to use the device; add yourself to the group %1 (sudo adduser $USER %1) and log in again</source>
        <translation>no permission to use the device; add yourself to the group %1 (sudo adduser $USER %1) and log in again</translation>
    </message>
    <message>
        <source>in use by %1 (PID %2)</source>
        <translation>in use by %1 (PID %2)</translation>
    </message>
    <message>
        <source>in use by another program (PID %1)</source>
        <translation>in use by another program (PID %1)</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>in use by another program</translation>
    </message>
    <message>
        <source>the serial port could not be set up</source>
        <translation>the serial port could not be set up</translation>
    </message>
</context>
</TS>
