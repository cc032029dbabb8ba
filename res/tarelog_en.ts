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
    <message>
        <source>Request:</source>
        <translation>Request:</translation>
    </message>
    <message>
        <source>none: the scale prints by itself</source>
        <translation>none: the scale prints by itself</translation>
    </message>
    <message>
        <source>Sent to the scale by the Weigh button, by F9 and at the interval. Escapes: \r \n \t \e (ESC) \xHH</source>
        <translation>Sent to the scale by the Weigh button, by F9 and at the interval. Escapes: \r \n \t \e (ESC) \xHH</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>Every:</source>
        <translation>Every:</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Send the request every so many seconds while the port is open (Off: only by the button and F9).</source>
        <translation>Send the request every so many seconds while the port is open (Off: only by the button and F9).</translation>
    </message>
</context>
<context>
    <name>CPrintoutPane</name>
    <message>
        <source>Last printout from the scale</source>
        <translation>Last printout from the scale</translation>
    </message>
    <message>
        <source>Scale encoding</source>
        <translation>Scale encoding</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>Printed</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>Raw bytes</source>
        <translation>Raw bytes</translation>
    </message>
    <message>
        <source>Save printout...</source>
        <translation>Save printout...</translation>
    </message>
    <message>
        <source>Simplified Chinese (%1)</source>
        <translation>Simplified Chinese (%1)</translation>
    </message>
    <message>
        <source>Traditional Chinese (%1)</source>
        <translation>Traditional Chinese (%1)</translation>
    </message>
    <message>
        <source>Western (%1)</source>
        <translation>Western (%1)</translation>
    </message>
    <message>
        <source>Unicode (%1)</source>
        <translation>Unicode (%1)</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>Nothing has been received from the scale yet. Connect the scale, then press Print on it: its printout appears here.</source>
        <translation>Nothing has been received from the scale yet. Connect the scale, then press Print on it: its printout appears here.</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>line %1 (not shown)</source>
        <translation>line %1 (not shown)</translation>
    </message>
    <message>
        <source>Printed at %1: %2 bytes, %3 lines.</source>
        <translation>Printed at %1: %2 bytes, %3 lines.</translation>
    </message>
    <message>
        <source>%1 bytes received, but no line has ended yet: lines end with LF (␊). The raw bytes show what the scale sends.</source>
        <translation>%1 bytes received, but no line has ended yet: lines end with LF (␊). The raw bytes show what the scale sends.</translation>
    </message>
    <message>
        <source>Receiving: %1 bytes, %2 lines so far.</source>
        <translation>Receiving: %1 bytes, %2 lines so far.</translation>
    </message>
    <message>
        <source>Only its first %1 bytes are kept.</source>
        <translation>Only its first %1 bytes are kept.</translation>
    </message>
    <message>
        <source>Adjust the settings on the left until every line reads right.</source>
        <translation>Adjust the settings on the left until every line reads right.</translation>
    </message>
    <message>
        <source>Save printout</source>
        <translation>Save printout</translation>
    </message>
    <message>
        <source>Printouts (*.txt);;All files (*)</source>
        <translation>Printouts (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>The printout could not be saved to %1: %2</source>
        <translation>The printout could not be saved to %1: %2</translation>
    </message>
    <message>
        <source>Saved to %1; &quot;tarelog decode&quot; reads it.</source>
        <translation>Saved to %1; &quot;tarelog decode&quot; reads it.</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>no weight</source>
        <translation>no weight</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>taken</translation>
    </message>
    <message>
        <source>stable</source>
        <translation>stable</translation>
    </message>
    <message>
        <source>in motion</source>
        <translation>in motion</translation>
    </message>
    <message>
        <source>No sample has come from the scale yet. A scale that streams its weight sends a line several times a second: each appears here as it comes.</source>
        <translation>No sample has come from the scale yet. A scale that streams its weight sends a line several times a second: each appears here as it comes.</translation>
    </message>
    <message numerus="yes">
        <source>The last %n sample(s), newest at the bottom, marked as the settings on the left read them.</source>
        <translation>
            <numerusform>The last sample, marked as the settings on the left read it.</numerusform>
            <numerusform>The last %n samples, newest at the bottom, marked as the settings on the left read them.</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… and %Ln more</numerusform>
            <numerusform>… and %Ln more</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings could not be deleted: %1</source>
        <translation>The readings could not be deleted: %1</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Searching…</translation>
    </message>
    <message numerus="yes">
        <source>Searching… %Ln reading(s) so far</source>
        <translation>
            <numerusform>Searching… %Ln reading so far</numerusform>
            <numerusform>Searching… %Ln readings so far</numerusform>
        </translation>
    </message>
    <message>
        <source>The search failed: %1</source>
        <translation>The search failed: %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s)</source>
        <translation>
            <numerusform>%Ln reading</numerusform>
            <numerusform>%Ln readings</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings in this range</source>
        <translation>No readings in this range</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) matching “%1”</source>
        <translation>
            <numerusform>%Ln reading matching “%1”</numerusform>
            <numerusform>%Ln readings matching “%1”</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings matching “%1”</source>
        <translation>No readings matching “%1”</translation>
    </message>
    <message>
        <source>Saved at</source>
        <translation>Saved at</translation>
    </message>
    <message>
        <source>Last seal: reading %1</source>
        <translation>Last seal: reading %1</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>Show deleted</source>
        <translation>Show deleted</translation>
    </message>
    <message>
        <source>Integrity</source>
        <translation>Integrity</translation>
    </message>
    <message>
        <source>Verify…</source>
        <translation>Verify…</translation>
    </message>
    <message>
        <source>History…</source>
        <translation>History…</translation>
    </message>
    <message>
        <source>Correct %1 of reading %2
from “%3”
to “%4”?</source>
        <translation>Correct %1 of reading %2
from “%3”
to “%4”?</translation>
    </message>
    <message>
        <source>Correct a reading</source>
        <translation>Correct a reading</translation>
    </message>
    <message>
        <source>The reading could not be corrected: %1</source>
        <translation>The reading could not be corrected: %1</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2</source>
        <translation>Deleted by %1 on %2</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2: %3</source>
        <translation>Deleted by %1 on %2: %3</translation>
    </message>
    <message>
        <source>Corrected by %1 on %2 from “%3”: %4</source>
        <translation>Corrected by %1 on %2 from “%3”: %4</translation>
    </message>
    <message>
        <source>Select one reading of this station to see its history.</source>
        <translation>Select one reading of this station to see its history.</translation>
    </message>
    <message>
        <source>Checking the seals…</source>
        <translation>Checking the seals…</translation>
    </message>
    <message>
        <source>No reading was changed, removed or added outside Tarelog.</source>
        <translation>No reading was changed, removed or added outside Tarelog.</translation>
    </message>
    <message>
        <source>Delete the selected readings (Del)</source>
        <translation>Delete the selected readings (Del)</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Lot statistics of the selection...</source>
        <translation>Lot statistics of the selection...</translation>
    </message>
    <message>
        <source>Lot statistics are worked out from this station&apos;s file.</source>
        <translation>Lot statistics are worked out from this station&apos;s file.</translation>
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
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored</source>
        <translation>
            <numerusform>%Ln reading waiting to be stored</numerusform>
            <numerusform>%Ln readings waiting to be stored</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) refused by the database</source>
        <translation>
            <numerusform>%Ln reading refused by the database</numerusform>
            <numerusform>%Ln readings refused by the database</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept on disk</source>
        <translation>
            <numerusform>%Ln not kept on disk</numerusform>
            <numerusform>%Ln not kept on disk</numerusform>
        </translation>
    </message>
    <message>
        <source>Click to try again once the cause is mended.</source>
        <translation>Click to try again once the cause is mended.</translation>
    </message>
    <message>
        <source>%1 today</source>
        <translation>%1 today</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>Open failed</translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln waiting</numerusform>
            <numerusform>%Ln waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln refused</source>
        <translation>
            <numerusform>%Ln refused</numerusform>
            <numerusform>%Ln refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept</source>
        <translation>
            <numerusform>%Ln not kept</numerusform>
            <numerusform>%Ln not kept</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored: %1</source>
        <translation>
            <numerusform>%Ln reading waiting to be stored: %1</numerusform>
            <numerusform>%Ln readings waiting to be stored: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>The scale's port went away; waiting for it to come back</translation>
    </message>
    <message>
        <source>Weigh</source>
        <translation>Weigh</translation>
    </message>
    <message>
        <source>Ask the scale for its weight (F9)</source>
        <translation>Ask the scale for its weight (F9)</translation>
    </message>
    <message>
        <source>No request command is set: choose one in the Connect panel.</source>
        <translation>No request command is set: choose one in the Connect panel.</translation>
    </message>
    <message>
        <source>Open the scale's port first.</source>
        <translation>Open the scale's port first.</translation>
    </message>
    <message>
        <source>The request could not be sent: the scale's port is not connected.</source>
        <translation>The request could not be sent: the scale's port is not connected.</translation>
    </message>
    <message>
        <source>Try again to store the refused readings</source>
        <translation>Try again to store the refused readings</translation>
    </message>
    <message>
        <source>The database refuses the reading of %1: %2

It is kept and will be stored at the next start, or when you click the red field in the status line once the cause is mended.</source>
        <translation>The database refuses the reading of %1: %2

It is kept and will be stored at the next start, or when you click the red field in the status line once the cause is mended.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) are not stored yet. Quit anyway?</source>
        <translation>
            <numerusform>%Ln reading is not stored yet. Quit anyway?</numerusform>
            <numerusform>%Ln readings are not stored yet. Quit anyway?</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings stored before could not be sealed now (error %1); Tarelog tries again when it stores the next reading.</source>
        <translation>The readings stored before could not be sealed now (error %1); Tarelog tries again when it stores the next reading.</translation>
    </message>
    <message>
        <source>No sample yet</source>
        <translation>No sample yet</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Stable</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>Taken</source>
        <translation>Taken</translation>
    </message>
    <message>
        <source>Last reading</source>
        <translation>Last reading</translation>
    </message>
    <message>
        <source>Today&apos;s readings</source>
        <translation>Today&apos;s readings</translation>
    </message>
    <message>
        <source>No reading yet</source>
        <translation>No reading yet</translation>
    </message>
    <message>
        <source>Token:</source>
        <translation>Token:</translation>
    </message>
    <message>
        <source>The connection to Tarelog was lost; trying again…</source>
        <translation>The connection to Tarelog was lost; trying again…</translation>
    </message>
    <message>
        <source>Tarelog - %1</source>
        <translation>Tarelog - %1</translation>
    </message>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT: %1</translation>
    </message>
    <message>
        <source>Webhook: %1</source>
        <translation>Webhook: %1</translation>
    </message>
    <message>
        <source>Web page: %1</source>
        <translation>Web page: %1</translation>
    </message>
    <message>
        <source>: not started</source>
        <translation>: not started</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Statistics...</source>
        <translation>Statistics...</translation>
    </message>
    <message>
        <source>Products...</source>
        <translation>Products...</translation>
    </message>
    <message>
        <source>Check against product</source>
        <translation>Check against product</translation>
    </message>
    <message>
        <source>Lot statistics...</source>
        <translation>Lot statistics...</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(none)</translation>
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
    <message>
        <source>Show the time each reading was saved</source>
        <translation>Show the time each reading was saved</translation>
    </message>
    <message>
        <source>Readings:</source>
        <translation>Readings:</translation>
    </message>
    <message>
        <source>Each printout</source>
        <translation>Each printout</translation>
    </message>
    <message>
        <source>One reading per stable load</source>
        <translation>One reading per stable load</translation>
    </message>
    <message>
        <source>Stable load</source>
        <translation>Stable load</translation>
    </message>
    <message>
        <source>Samples in a row</source>
        <translation>Samples in a row</translation>
    </message>
    <message>
        <source>How many samples in a row must agree before the weight counts as stable.</source>
        <translation>How many samples in a row must agree before the weight counts as stable.</translation>
    </message>
    <message>
        <source>May differ by</source>
        <translation>May differ by</translation>
    </message>
    <message>
        <source>How far those samples may differ; 0: equal as printed.</source>
        <translation>How far those samples may differ; 0: equal as printed.</translation>
    </message>
    <message>
        <source>Stable mark</source>
        <translation>Stable mark</translation>
    </message>
    <message>
        <source>Text every stable sample carries, such as ST or S S; empty: none.</source>
        <translation>Text every stable sample carries, such as ST or S S; empty: none.</translation>
    </message>
    <message>
        <source>Motion mark</source>
        <translation>Motion mark</translation>
    </message>
    <message>
        <source>Text a sample in motion carries, such as US, S D or ?; empty: none.</source>
        <translation>Text a sample in motion carries, such as US, S D or ?; empty: none.</translation>
    </message>
    <message>
        <source>Least load</source>
        <translation>Least load</translation>
    </message>
    <message>
        <source>A load weighs more than this; at or below it the scale counts as unloaded.</source>
        <translation>A load weighs more than this; at or below it the scale counts as unloaded.</translation>
    </message>
    <message>
        <source>A new stable weight is a new load</source>
        <translation>A new stable weight is a new load</translation>
    </message>
    <message>
        <source>Take a reading whenever the stable weight changes by more than the difference allowed, without unloading (adding to a pallet).</source>
        <translation>Take a reading whenever the stable weight changes by more than the difference allowed, without unloading (adding to a pallet).</translation>
    </message>
    <message>
        <source>Integration…</source>
        <translation>Integration…</translation>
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
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel workbook (*.xlsx)</translation>
    </message>
    <message>
        <source>Excel 97-2003 workbook (*.xls)</source>
        <translation>Excel 97-2003 workbook (*.xls)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>The workbook could not be saved as %1.
%2</translation>
    </message>
    <message>
        <source>%1 is saved, but the system has no program to open it.</source>
        <translation>%1 is saved, but the system has no program to open it.</translation>
    </message>
    <message>
        <source>Writing %1: row %2 of %3</source>
        <translation>Writing %1: row %2 of %3</translation>
    </message>
    <message>
        <source>Closing and compressing the workbook %1…</source>
        <translation>Closing and compressing the workbook %1…</translation>
    </message>
    <message>
        <source>Writing the file %1…</source>
        <translation>Writing the file %1…</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
An Excel workbook (*.xlsx) holds up to %3 rows: export the list to that format or to CSV.</source>
        <translation>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
An Excel workbook (*.xlsx) holds up to %3 rows: export the list to that format or to CSV.</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel workbook sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>The list has %1 rows, but an Excel workbook sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</translation>
    </message>
    <message>
        <source>%1 is saved, but its checksum file %2 is not: %3</source>
        <translation>%1 is saved, but its checksum file %2 is not: %3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln cell(s) were longer than a cell holds and were cut to %1 characters.</source>
        <translation>
            <numerusform>%Ln cell was longer than a cell holds and was cut to %1 characters.</numerusform>
            <numerusform>%Ln cells were longer than a cell holds and were cut to %1 characters.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Station:</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>A libpq connection string or a postgresql:// URL; empty keeps the readings in Tarelog.db only. Every reading is stored in Tarelog.db first and sent on to the server; while the server cannot be reached, the readings wait and go later. The password comes from ~/.pgpass, PGPASSWORD or a service file, never from here. Empty station: the host name.</source>
        <translation>A libpq connection string or a postgresql:// URL; empty keeps the readings in Tarelog.db only. Every reading is stored in Tarelog.db first and sent on to the server; while the server cannot be reached, the readings wait and go later. The password comes from ~/.pgpass, PGPASSWORD or a service file, never from here. Empty station: the host name.</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>No server: the readings stay in Tarelog.db.</source>
        <translation>No server: the readings stay in Tarelog.db.</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>Not connected: %1</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but the table SaveData cannot be used: %2</source>
        <translation>Connected to PostgreSQL %1, but the table SaveData cannot be used: %2</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1 as %2, but the server does not let this station add readings to SaveData.</source>
        <translation>Connected to PostgreSQL %1 as %2, but the server does not let this station add readings to SaveData.</translation>
    </message>
    <message>
        <source>The stored server setting is not used: %1</source>
        <translation>The stored server setting is not used: %1</translation>
    </message>
    <message>
        <source>This server setting cannot be used: %1</source>
        <translation>This server setting cannot be used: %1</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>Server…</source>
        <translation>Server…</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>The server refuses this station's readings: %1</source>
        <translation>The server refuses this station's readings: %1</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>This station</source>
        <translation>This station</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>All stations</translation>
    </message>
    <message>
        <source>Every station</source>
        <translation>Every station</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>The server could not be searched: %1</source>
        <translation>The server could not be searched: %1</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting</source>
        <translation>Server: connecting</translation>
    </message>
    <message>
        <source>Server: connected</source>
        <translation>Server: connected</translation>
    </message>
    <message>
        <source>Server: offline since %1</source>
        <translation>Server: offline since %1</translation>
    </message>
    <message>
        <source>Server: refused since %1</source>
        <translation>Server: refused since %1</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>%1 cannot be opened (error %2)</source>
        <translation>%1 cannot be opened (error %2)</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>no answer from the server within %1 s</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>the server closed the connection</translation>
    </message>
</context>
<context>
    <name>PgConnection</name>
    <message>
        <source>not connected</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>not a connection string or a postgresql:// URL that libpq can read</source>
        <translation>not a connection string or a postgresql:// URL that libpq can read</translation>
    </message>
    <message>
        <source>it holds a password; give the password through ~/.pgpass, PGPASSWORD or a service file instead</source>
        <translation>it holds a password; give the password through ~/.pgpass, PGPASSWORD or a service file instead</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>no answer from the server within %1 s</translation>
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
<context>
    <name>RequestCommand</name>
    <message>
        <source>SI: the weight now</source>
        <translation>SI: the weight now</translation>
    </message>
    <message>
        <source>S: the stable weight</source>
        <translation>S: the stable weight</translation>
    </message>
    <message>
        <source>P: print</source>
        <translation>P: print</translation>
    </message>
    <message>
        <source>W: weight</source>
        <translation>W: weight</translation>
    </message>
    <message>
        <source>ESC P: print</source>
        <translation>ESC P: print</translation>
    </message>
    <message>
        <source>The command ends with a single backslash; write \\ for a backslash.</source>
        <translation>The command ends with a single backslash; write \\ for a backslash.</translation>
    </message>
    <message>
        <source>\x must be followed by one or two hexadecimal digits, as in \x1B.</source>
        <translation>\x must be followed by one or two hexadecimal digits, as in \x1B.</translation>
    </message>
    <message>
        <source>Unknown escape \%1: use \r, \n, \t, \e, \0, \\ or \xHH.</source>
        <translation>Unknown escape \%1: use \r, \n, \t, \e, \0, \\ or \xHH.</translation>
    </message>
</context>
<context>
    <name>CReadingCommitter</name>
    <message>
        <source>Tarelog.db cannot be opened</source>
        <translation>Tarelog.db cannot be opened</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting, offline since %1</source>
        <translation>Server: connecting, offline since %1</translation>
    </message>
    <message>
        <source>Server: offline</source>
        <translation>Server: offline</translation>
    </message>
    <message>
        <source>Server: refused</source>
        <translation>Server: refused</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) waiting</source>
        <translation>
            <numerusform>%Ln reading waiting</numerusform>
            <numerusform>%Ln readings waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) set aside</source>
        <translation>
            <numerusform>%Ln reading set aside</numerusform>
            <numerusform>%Ln readings set aside</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln waiting</numerusform>
            <numerusform>%Ln waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln set aside</source>
        <translation>
            <numerusform>%Ln set aside</numerusform>
            <numerusform>%Ln set aside</numerusform>
        </translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>Set aside: %1</translation>
    </message>
    <message>
        <source>This station on the server: %1</source>
        <translation>This station on the server: %1</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>the server holds another reading %1 of this Tarelog.db (stored %2); is a copy of this file sending too?</source>
        <translation>the server holds another reading %1 of this Tarelog.db (stored %2); is a copy of this file sending too?</translation>
    </message>
    <message>
        <source>never</source>
        <translation>never</translation>
    </message>
    <message>
        <source>the station name "%1" belongs to another Tarelog.db, on host %2 (last sent: %3); nothing of this file was stored. If this PC replaces that one, confirm it in the server panel.</source>
        <translation>the station name "%1" belongs to another Tarelog.db, on host %2 (last sent: %3); nothing of this file was stored. If this PC replaces that one, confirm it in the server panel.</translation>
    </message>
    <message>
        <source>the readings the server refused could not be noted in Tarelog.db</source>
        <translation>the readings the server refused could not be noted in Tarelog.db</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>On the server this station is now called "%1" (until now "%2"). Its readings sent so far keep the name they were sent under.</source>
        <translation>On the server this station is now called "%1" (until now "%2"). Its readings sent so far keep the name they were sent under.</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Connected to PostgreSQL %1 as %2 (text stored as UTF-8); this station may add readings.</source>
        <translation>Connected to PostgreSQL %1 as %2 (text stored as UTF-8); this station may add readings.</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but its database stores text as %2, not UTF-8: readings with characters %2 lacks (Chinese text, for one) could not be stored there. Use a database created with ENCODING 'UTF8'.</source>
        <translation>Connected to PostgreSQL %1, but its database stores text as %2, not UTF-8: readings with characters %2 lacks (Chinese text, for one) could not be stored there. Use a database created with ENCODING 'UTF8'.</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>Received</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>On the server</source>
        <translation>On the server</translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>Set aside: %1</translation>
    </message>
    <message>
        <source>Deleted on the server %1</source>
        <translation>Deleted on the server %1</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>This PC replaces the one on host %1 as station "%2"</source>
        <translation>This PC replaces the one on host %1 as station "%2"</translation>
    </message>
    <message>
        <source>The server records it; from then on it refuses the other file's readings.</source>
        <translation>The server records it; from then on it refuses the other file's readings.</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Tarelog is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY. The licence:</source>
        <translation>Tarelog is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY. The licence:</translation>
    </message>
</context>
<context>
    <name>Integrity</name>
    <message>
        <source>the file cannot be opened</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>the file has no identity</source>
        <translation>the file has no identity</translation>
    </message>
    <message>
        <source>reading %1: changed outside Tarelog</source>
        <translation>reading %1: changed outside Tarelog</translation>
    </message>
    <message>
        <source>readings %1: changed outside Tarelog</source>
        <translation>readings %1: changed outside Tarelog</translation>
    </message>
    <message>
        <source>reading %1: removed outside Tarelog</source>
        <translation>reading %1: removed outside Tarelog</translation>
    </message>
    <message>
        <source>readings %1: removed outside Tarelog</source>
        <translation>readings %1: removed outside Tarelog</translation>
    </message>
    <message>
        <source>reading %1: not sealed by Tarelog</source>
        <translation>reading %1: not sealed by Tarelog</translation>
    </message>
    <message>
        <source>readings %1: not sealed by Tarelog</source>
        <translation>readings %1: not sealed by Tarelog</translation>
    </message>
    <message>
        <source>audit entry %1: changed outside Tarelog</source>
        <translation>audit entry %1: changed outside Tarelog</translation>
    </message>
    <message>
        <source>audit entries %1: changed outside Tarelog</source>
        <translation>audit entries %1: changed outside Tarelog</translation>
    </message>
    <message>
        <source>audit entry %1: removed outside Tarelog</source>
        <translation>audit entry %1: removed outside Tarelog</translation>
    </message>
    <message>
        <source>audit entries %1: removed outside Tarelog</source>
        <translation>audit entries %1: removed outside Tarelog</translation>
    </message>
    <message>
        <source>audit entry %1: not written by Tarelog</source>
        <translation>audit entry %1: not written by Tarelog</translation>
    </message>
    <message>
        <source>audit entries %1: not written by Tarelog</source>
        <translation>audit entries %1: not written by Tarelog</translation>
    </message>
    <message>
        <source>The file cannot be checked: %1</source>
        <translation>The file cannot be checked: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s)</source>
        <translation>
            <numerusform>%n reading</numerusform>
            <numerusform>%n readings</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, none sealed yet: the file has not been opened by a Tarelog that seals its readings</source>
        <translation>%1, none sealed yet: the file has not been opened by a Tarelog that seals its readings</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) recorded</source>
        <translation>
            <numerusform>%n change recorded</numerusform>
            <numerusform>%n changes recorded</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, check stopped</source>
        <translation>%1, %2, check stopped</translation>
    </message>
    <message>
        <source>%1, %2, all intact</source>
        <translation>%1, %2, all intact</translation>
    </message>
    <message numerus="yes">
        <source>%1, %2, %n finding(s)</source>
        <translation>
            <numerusform>%1, %2, %n finding</numerusform>
            <numerusform>%1, %2, %n findings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutboxStatus</name>
    <message>
        <source>%1: connecting</source>
        <translation>%1: connecting</translation>
    </message>
    <message>
        <source>%1: connected</source>
        <translation>%1: connected</translation>
    </message>
    <message>
        <source>%1: offline since %2</source>
        <translation>%1: offline since %2</translation>
    </message>
    <message>
        <source>%1: offline</source>
        <translation>%1: offline</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s) waiting</source>
        <translation>
            <numerusform>%n reading waiting</numerusform>
            <numerusform>%n readings waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n waiting</source>
        <translation>
            <numerusform>%n waiting</numerusform>
            <numerusform>%n waiting</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditCommand</name>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>%n older reading sealed</numerusform>
            <numerusform>%n older readings sealed</numerusform>
        </translation>
    </message>
    <message>
        <source>reading %1: %2 corrected from “%3” to “%4”</source>
        <translation>reading %1: %2 corrected from “%3” to “%4”</translation>
    </message>
    <message>
        <source>reading %1 deleted</source>
        <translation>reading %1 deleted</translation>
    </message>
    <message>
        <source>reading %1 marked deleted</source>
        <translation>reading %1 marked deleted</translation>
    </message>
    <message>
        <source>setting %1 changed from “%2” to “%3”</source>
        <translation>setting %1 changed from “%2” to “%3”</translation>
    </message>
    <message>
        <source>reason: %1</source>
        <translation>reason: %1</translation>
    </message>
</context>
<context>
    <name>SealProgress</name>
    <message>
        <source>Sealing the readings stored before this version of Tarelog…</source>
        <translation>Sealing the readings stored before this version of Tarelog…</translation>
    </message>
</context>
<context>
    <name>CReasonDlg</name>
    <message>
        <source>Reason (required):</source>
        <translation>Reason (required):</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Reason:</translation>
    </message>
    <message>
        <source>Why? Choose an earlier reason or type one</source>
        <translation>Why? Choose an earlier reason or type one</translation>
    </message>
</context>
<context>
    <name>CHistoryDlg</name>
    <message>
        <source>History of reading %1</source>
        <translation>History of reading %1</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, not sealed.</source>
        <translation>Reading %1, stored %2, not sealed.</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, sealed %3.</source>
        <translation>Reading %1, stored %2, sealed %3.</translation>
    </message>
    <message>
        <source>When</source>
        <translation>When</translation>
    </message>
    <message>
        <source>Who</source>
        <translation>Who</translation>
    </message>
    <message>
        <source>What</source>
        <translation>What</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>After</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>Stored</translation>
    </message>
    <message>
        <source>%1 corrected</source>
        <translation>%1 corrected</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>Marked deleted</source>
        <translation>Marked deleted</translation>
    </message>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>%n older reading sealed</numerusform>
            <numerusform>%n older readings sealed</numerusform>
        </translation>
    </message>
    <message>
        <source>Setting %1 changed</source>
        <translation>Setting %1 changed</translation>
    </message>
</context>
<context>
    <name>CIntegrationSetDlg</name>
    <message>
        <source>Integration</source>
        <translation>Integration</translation>
    </message>
    <message>
        <source>Every stored reading can go on to other systems as JSON, in order and at least once. Passwords and tokens are read from files readable by you only (chmod 600); an MQTT password may also come from TARELOG_MQTT_PASSWORD.</source>
        <translation>Every stored reading can go on to other systems as JSON, in order and at least once. Passwords and tokens are read from files readable by you only (chmod 600); an MQTT password may also come from TARELOG_MQTT_PASSWORD.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>MQTT broker</source>
        <translation>MQTT broker</translation>
    </message>
    <message>
        <source>the system&apos;s CAs</source>
        <translation>the system&apos;s CAs</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Topic</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA file</translation>
    </message>
    <message>
        <source>Password file</source>
        <translation>Password file</translation>
    </message>
    <message>
        <source>Webhook</source>
        <translation>Webhook</translation>
    </message>
    <message>
        <source>Token file</source>
        <translation>Token file</translation>
    </message>
    <message>
        <source>Local web page and API</source>
        <translation>Local web page and API</translation>
    </message>
    <message>
        <source>off; 8080 for 127.0.0.1:8080</source>
        <translation>off; 8080 for 127.0.0.1:8080</translation>
    </message>
    <message>
        <source>needed unless it listens on 127.0.0.1</source>
        <translation>needed unless it listens on 127.0.0.1</translation>
    </message>
    <message>
        <source>Listen on</source>
        <translation>Listen on</translation>
    </message>
    <message>
        <source>Trying…</source>
        <translation>Trying…</translation>
    </message>
    <message>
        <source>It works.</source>
        <translation>It works.</translation>
    </message>
    <message>
        <source>No broker is set.</source>
        <translation>No broker is set.</translation>
    </message>
    <message>
        <source>No webhook is set.</source>
        <translation>No webhook is set.</translation>
    </message>
    <message>
        <source>The web page is off.</source>
        <translation>The web page is off.</translation>
    </message>
    <message>
        <source>listening on %1 needs a token file: only 127.0.0.1 may go without</source>
        <translation>listening on %1 needs a token file: only 127.0.0.1 may go without</translation>
    </message>
    <message>
        <source>%1 port %2: %3</source>
        <translation>%1 port %2: %3</translation>
    </message>
    <message>
        <source>It can listen there.</source>
        <translation>It can listen there.</translation>
    </message>
</context>
<context>
    <name>CSaveFileDialog</name>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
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
        <translation>upper %1</translation>
    </message>
    <message>
        <source>Waiting for a pack</source>
        <translation>Waiting for a pack</translation>
    </message>
    <message numerus="yes">
        <source>Lot %1: %n pack(s)</source>
        <translation>
            <numerusform>Lot %1: %n pack</numerusform>
            <numerusform>Lot %1: %n packs</numerusform>
        </translation>
    </message>
    <message>
        <source>mean %1 %2</source>
        <translation>mean %1 %2</translation>
    </message>
    <message>
        <source>below T1 %1 %</source>
        <translation>below T1 %1 %</translation>
    </message>
    <message>
        <source>below T2 %1</source>
        <translation>below T2 %1</translation>
    </message>
    <message>
        <source>The lot meets the rules</source>
        <translation>The lot meets the rules</translation>
    </message>
    <message>
        <source>The lot fails: %1</source>
        <translation>The lot fails: %1</translation>
    </message>
</context>
<context>
    <name>CProductsDlg</name>
    <message>
        <source>Products</source>
        <translation>Products</translation>
    </message>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>The data line of the printout whose value holds the weight (1 to 9); 1 for a scale that streams its weight.</source>
        <translation>The data line of the printout whose value holds the weight (1 to 9); 1 for a scale that streams its weight.</translation>
    </message>
    <message>
        <source>TNE from the legal table</source>
        <translation>TNE from the legal table</translation>
    </message>
    <message>
        <source>My own TNE</source>
        <translation>My own TNE</translation>
    </message>
    <message>
        <source>My own T1 and T2</source>
        <translation>My own T1 and T2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>Nominal quantity Qn</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>Weight in data line</source>
        <translation>Weight in data line</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>TNE</translation>
    </message>
    <message>
        <source>Own limits</source>
        <translation>Own limits</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>Save product</source>
        <translation>Save product</translation>
    </message>
    <message>
        <source>Lots and lists</source>
        <translation>Lots and lists</translation>
    </message>
    <message>
        <source>Date range (today in the live check)</source>
        <translation>Date range (today in the live check)</translation>
    </message>
    <message>
        <source>A lot is named by</source>
        <translation>A lot is named by</translation>
    </message>
    <message>
        <source>Show product, net and zone in the lists and exports</source>
        <translation>Show product, net and zone in the lists and exports</translation>
    </message>
    <message>
        <source>Give the TNE.</source>
        <translation>Give the TNE.</translation>
    </message>
    <message>
        <source>Give T1 and T2.</source>
        <translation>Give T1 and T2.</translation>
    </message>
    <message>
        <source>TNE %1 %2 (legal table)</source>
        <translation>TNE %1 %2 (legal table)</translation>
    </message>
    <message>
        <source>TNE %1 %2</source>
        <translation>TNE %1 %2</translation>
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
        <translation>There is a product &quot;%1&quot; already.</translation>
    </message>
    <message>
        <source>The product could not be stored: %1</source>
        <translation>The product could not be stored: %1</translation>
    </message>
    <message>
        <source>Remove the product &quot;%1&quot;? Its readings keep its name.</source>
        <translation>Remove the product &quot;%1&quot;? Its readings keep its name.</translation>
    </message>
</context>
<context>
    <name>CStatisticsDlg</name>
    <message>
        <source>Lot statistics</source>
        <translation>Lot statistics</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Date range</source>
        <translation>Date range</translation>
    </message>
    <message>
        <source>Lot by</source>
        <translation>Lot by</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Figures</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>Packs (n)</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Standard deviation</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>Below T1 (T2 included)</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>Run chart</source>
        <translation>Run chart</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>X̄/s chart</source>
        <translation>X̄/s chart</translation>
    </message>
    <message>
        <source>Report (PDF)…</source>
        <translation>Report (PDF)…</translation>
    </message>
    <message>
        <source>Qn %1</source>
        <translation>Qn %1</translation>
    </message>
    <message>
        <source>upper %1</source>
        <translation>upper %1</translation>
    </message>
    <message>
        <source>No packs in this lot.</source>
        <translation>No packs in this lot.</translation>
    </message>
    <message>
        <source>The lot meets the rules.</source>
        <translation>The lot meets the rules.</translation>
    </message>
    <message>
        <source>The lot fails: %1.</source>
        <translation>The lot fails: %1.</translation>
    </message>
    <message>
        <source>Lot report %1</source>
        <translation>Lot report %1</translation>
    </message>
    <message>
        <source>Save the lot report</source>
        <translation>Save the lot report</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>The report could not be written: %1</source>
        <translation>The report could not be written: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n chosen reading</numerusform>
            <numerusform>%n chosen readings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LotCharts</name>
    <message>
        <source>Subgroup of five</source>
        <translation>Subgroup of five</translation>
    </message>
    <message>
        <source>Centre %1</source>
        <translation>Centre %1</translation>
    </message>
    <message>
        <source>UCL %1</source>
        <translation>UCL %1</translation>
    </message>
    <message>
        <source>LCL %1</source>
        <translation>LCL %1</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>Mean of five (X̄)</source>
        <translation>Mean of five (X̄)</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>Pack</source>
        <translation>Pack</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>Packs</translation>
    </message>
    <message>
        <source>Qn %1</source>
        <translation>Qn %1</translation>
    </message>
    <message>
        <source>Run chart</source>
        <translation>Run chart</translation>
    </message>
    <message>
        <source>Standard deviation of five (s)</source>
        <translation>Standard deviation of five (s)</translation>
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
        <translation>Upper %1</translation>
    </message>
</context>
<context>
    <name>ZoneStyle</name>
    <message>
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Short: below T1</source>
        <translation>Short: below T1</translation>
    </message>
    <message>
        <source>Reject: below T2</source>
        <translation>Reject: below T2</translation>
    </message>
    <message>
        <source>Over the upper limit</source>
        <translation>Over the upper limit</translation>
    </message>
    <message>
        <source>No weight</source>
        <translation>No weight</translation>
    </message>
    <message>
        <source>the mean is below the nominal quantity</source>
        <translation>the mean is below the nominal quantity</translation>
    </message>
    <message>
        <source>more than 2.5 % of the packs are below T1</source>
        <translation>more than 2.5 % of the packs are below T1</translation>
    </message>
    <message>
        <source>a pack is below T2</source>
        <translation>a pack is below T2</translation>
    </message>
    <message>
        <source>; </source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>FillingCheck</name>
    <message>
        <source>The nominal quantity must be a number above 0.</source>
        <translation>The nominal quantity must be a number above 0.</translation>
    </message>
    <message>
        <source>Give both T1 and T2, or neither.</source>
        <translation>Give both T1 and T2, or neither.</translation>
    </message>
    <message>
        <source>Give either a TNE or T1 and T2, not both.</source>
        <translation>Give either a TNE or T1 and T2, not both.</translation>
    </message>
    <message>
        <source>T2 must lie below T1, and T1 not above the nominal quantity.</source>
        <translation>T2 must lie below T1, and T1 not above the nominal quantity.</translation>
    </message>
    <message>
        <source>The TNE must be above 0 and below the nominal quantity.</source>
        <translation>The TNE must be above 0 and below the nominal quantity.</translation>
    </message>
    <message>
        <source>Below 5 g or 5 ml the table gives no TNE: give T1 and T2.</source>
        <translation>Below 5 g or 5 ml the table gives no TNE: give T1 and T2.</translation>
    </message>
    <message>
        <source>The table knows g, kg, ml and l only: for this unit give a TNE or T1 and T2.</source>
        <translation>The table knows g, kg, ml and l only: for this unit give a TNE or T1 and T2.</translation>
    </message>
    <message>
        <source>The upper limit must not lie below the nominal quantity.</source>
        <translation>The upper limit must not lie below the nominal quantity.</translation>
    </message>
    <message>
        <source>The product needs a name.</source>
        <translation>The product needs a name.</translation>
    </message>
    <message>
        <source>The weight&apos;s slot must be 1 to 9.</source>
        <translation>The weight&apos;s slot must be 1 to 9.</translation>
    </message>
    <message>
        <source>The tare must be 0 or more.</source>
        <translation>The tare must be 0 or more.</translation>
    </message>
    <message>
        <source>The product needs a unit.</source>
        <translation>The product needs a unit.</translation>
    </message>
</context>
<context>
    <name>LotReport</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>All readings of the product</source>
        <translation>All readings of the product</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>Below T1 (T2 included)</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>FAIL: %1</source>
        <translation>FAIL: %1</translation>
    </message>
    <message>
        <source>Lot report: %1</source>
        <translation>Lot report: %1</translation>
    </message>
    <message>
        <source>Lot</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>No more than 2.5 % of the packs below T1</source>
        <translation>No more than 2.5 % of the packs below T1</translation>
    </message>
    <message>
        <source>No pack below T2</source>
        <translation>No pack below T2</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>Nominal quantity Qn</translation>
    </message>
    <message>
        <source>None.</source>
        <translation>None.</translation>
    </message>
    <message>
        <source>PASS: the lot meets the rules</source>
        <translation>PASS: the lot meets the rules</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>Packs (n)</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>Printed</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Readings below T1</source>
        <translation>Readings below T1</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Standard deviation</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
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
        <translation>TNE (legal table)</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>TNE</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>The mean is at least Qn</source>
        <translation>The mean is at least Qn</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>the lot holds no pack</source>
        <translation>the lot holds no pack</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n chosen reading</numerusform>
            <numerusform>%n chosen readings</numerusform>
        </translation>
    </message>
</context>
</TS>
