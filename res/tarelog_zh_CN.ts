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
    <message>
        <source>Request:</source>
        <translation>请求：</translation>
    </message>
    <message>
        <source>none: the scale prints by itself</source>
        <translation>无：秤自行打印</translation>
    </message>
    <message>
        <source>Sent to the scale by the Weigh button, by F9 and at the interval. Escapes: \r \n \t \e (ESC) \xHH</source>
        <translation>由“称重”按钮、F9 键或按间隔发送给秤。转义：\r \n \t \e (ESC) \xHH</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Every:</source>
        <translation>间隔：</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>Send the request every so many seconds while the port is open (Off: only by the button and F9).</source>
        <translation>串口打开时每隔这么多秒发送一次请求（关：只由按钮和 F9 发送）。</translation>
    </message>
</context>
<context>
    <name>CPrintoutPane</name>
    <message>
        <source>Last printout from the scale</source>
        <translation>电子秤最近一次打印</translation>
    </message>
    <message>
        <source>Scale encoding</source>
        <translation>电子秤编码</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>打印内容</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>用作</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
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
        <translation>原始字节</translation>
    </message>
    <message>
        <source>Save printout...</source>
        <translation>保存打印内容...</translation>
    </message>
    <message>
        <source>Simplified Chinese (%1)</source>
        <translation>简体中文 (%1)</translation>
    </message>
    <message>
        <source>Traditional Chinese (%1)</source>
        <translation>繁体中文 (%1)</translation>
    </message>
    <message>
        <source>Western (%1)</source>
        <translation>西欧 (%1)</translation>
    </message>
    <message>
        <source>Unicode (%1)</source>
        <translation>Unicode (%1)</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>自动 (%1)</translation>
    </message>
    <message>
        <source>Nothing has been received from the scale yet. Connect the scale, then press Print on it: its printout appears here.</source>
        <translation>尚未收到电子秤的数据。请先连接电子秤，再按电子秤上的打印键，打印内容会显示在这里。</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第%1行</translation>
    </message>
    <message>
        <source>line %1 (not shown)</source>
        <translation>第%1行(不显示)</translation>
    </message>
    <message>
        <source>Printed at %1: %2 bytes, %3 lines.</source>
        <translation>%1 打印：%2 字节，%3 行。</translation>
    </message>
    <message>
        <source>%1 bytes received, but no line has ended yet: lines end with LF (␊). The raw bytes show what the scale sends.</source>
        <translation>已收到 %1 字节，但还没有一行结束：每行以 LF (␊) 结尾。原始字节显示电子秤发送的内容。</translation>
    </message>
    <message>
        <source>Receiving: %1 bytes, %2 lines so far.</source>
        <translation>正在接收：已收到 %1 字节，%2 行。</translation>
    </message>
    <message>
        <source>Only its first %1 bytes are kept.</source>
        <translation>只保留了前 %1 字节。</translation>
    </message>
    <message>
        <source>Adjust the settings on the left until every line reads right.</source>
        <translation>调整左边的设置，直到每一行都读取正确。</translation>
    </message>
    <message>
        <source>Save printout</source>
        <translation>保存打印内容</translation>
    </message>
    <message>
        <source>Printouts (*.txt);;All files (*)</source>
        <translation>打印内容 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The printout could not be saved to %1: %2</source>
        <translation>打印内容无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>Saved to %1; &quot;tarelog decode&quot; reads it.</source>
        <translation>已保存到 %1，&quot;tarelog decode&quot; 可以读取它。</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>样本</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>重量</translation>
    </message>
    <message>
        <source>no weight</source>
        <translation>无重量</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>已记录</translation>
    </message>
    <message>
        <source>stable</source>
        <translation>稳定</translation>
    </message>
    <message>
        <source>in motion</source>
        <translation>动态</translation>
    </message>
    <message>
        <source>No sample has come from the scale yet. A scale that streams its weight sends a line several times a second: each appears here as it comes.</source>
        <translation>尚未从秤收到样本。连续输出重量的秤每秒发送数行：每一行到达时都会显示在这里。</translation>
    </message>
    <message numerus="yes">
        <source>The last %n sample(s), newest at the bottom, marked as the settings on the left read them.</source>
        <translation>
            <numerusform>最近的 %n 个样本（最新的在最下方），按左侧设置标记。</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… 以及另外 %Ln 条</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings could not be deleted: %1</source>
        <translation>无法删除这些记录：%1</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在查找…</translation>
    </message>
    <message numerus="yes">
        <source>Searching… %Ln reading(s) so far</source>
        <translation>
            <numerusform>正在查找… 已找到 %Ln 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>The search failed: %1</source>
        <translation>查找失败：%1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s)</source>
        <translation>
            <numerusform>共 %Ln 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings in this range</source>
        <translation>这段日期内没有记录</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) matching “%1”</source>
        <translation>
            <numerusform>%Ln 条记录包含“%1”</numerusform>
        </translation>
    </message>
    <message>
        <source>No readings matching “%1”</source>
        <translation>没有包含“%1”的记录</translation>
    </message>
    <message>
        <source>Saved at</source>
        <translation>保存时间</translation>
    </message>
    <message>
        <source>Last seal: reading %1</source>
        <translation>最后封签：记录 %1</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Show deleted</source>
        <translation>显示已删除</translation>
    </message>
    <message>
        <source>Integrity</source>
        <translation>完整性</translation>
    </message>
    <message>
        <source>Verify…</source>
        <translation>校验…</translation>
    </message>
    <message>
        <source>History…</source>
        <translation>历史…</translation>
    </message>
    <message>
        <source>Correct %1 of reading %2
from “%3”
to “%4”?</source>
        <translation>将记录 %2 的 %1
由“%3”
更正为“%4”？</translation>
    </message>
    <message>
        <source>Correct a reading</source>
        <translation>更正记录</translation>
    </message>
    <message>
        <source>The reading could not be corrected: %1</source>
        <translation>无法更正该记录：%1</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2</source>
        <translation>%1 于 %2 删除</translation>
    </message>
    <message>
        <source>Deleted by %1 on %2: %3</source>
        <translation>%1 于 %2 删除：%3</translation>
    </message>
    <message>
        <source>Corrected by %1 on %2 from “%3”: %4</source>
        <translation>%1 于 %2 由“%3”更正：%4</translation>
    </message>
    <message>
        <source>Select one reading of this station to see its history.</source>
        <translation>请选择本站的一条记录以查看其历史。</translation>
    </message>
    <message>
        <source>Checking the seals…</source>
        <translation>正在检查封签…</translation>
    </message>
    <message>
        <source>No reading was changed, removed or added outside Tarelog.</source>
        <translation>没有记录在 Tarelog 之外被修改、删除或添加。</translation>
    </message>
    <message>
        <source>Delete the selected readings (Del)</source>
        <translation>删除选中的读数 (Del)</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>净重</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>区间</translation>
    </message>
    <message>
        <source>Lot statistics of the selection...</source>
        <translation>所选记录的批次统计...</translation>
    </message>
    <message>
        <source>Lot statistics are worked out from this station&apos;s file.</source>
        <translation>批次统计只根据本工作站的文件计算。</translation>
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
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored</source>
        <translation>
            <numerusform>%Ln 条读数等待保存</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) refused by the database</source>
        <translation>
            <numerusform>%Ln 条读数被数据库拒绝</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept on disk</source>
        <translation>
            <numerusform>%Ln 条未能保存到磁盘</numerusform>
        </translation>
    </message>
    <message>
        <source>Click to try again once the cause is mended.</source>
        <translation>排除原因后，单击此处重试。</translation>
    </message>
    <message>
        <source>%1 today</source>
        <translation>今日 %1</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>打开失败</translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln 条等待</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln refused</source>
        <translation>
            <numerusform>%Ln 条被拒</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not kept</source>
        <translation>
            <numerusform>%Ln 条未保留</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>%Ln reading(s) waiting to be stored: %1</source>
        <translation>
            <numerusform>%Ln 条读数等待保存：%1</numerusform>
        </translation>
    </message>
    <message>
        <source>The scale's port went away; waiting for it to come back</source>
        <translation>秤的串口已断开，正在等待它重新连接</translation>
    </message>
    <message>
        <source>Weigh</source>
        <translation>称重</translation>
    </message>
    <message>
        <source>Ask the scale for its weight (F9)</source>
        <translation>向秤读取重量 (F9)</translation>
    </message>
    <message>
        <source>No request command is set: choose one in the Connect panel.</source>
        <translation>尚未设置请求命令：请在“连接”面板中选择。</translation>
    </message>
    <message>
        <source>Open the scale's port first.</source>
        <translation>请先打开秤的串口。</translation>
    </message>
    <message>
        <source>The request could not be sent: the scale's port is not connected.</source>
        <translation>请求无法发送：秤的串口未连接。</translation>
    </message>
    <message>
        <source>Try again to store the refused readings</source>
        <translation>重新尝试保存被拒绝的读数</translation>
    </message>
    <message>
        <source>The database refuses the reading of %1: %2

It is kept and will be stored at the next start, or when you click the red field in the status line once the cause is mended.</source>
        <translation>数据库拒绝了 %1 的读数：%2

该读数已被保留，将在下次启动时保存；排除原因后，也可单击状态栏中的红色字段立即保存。</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) are not stored yet. Quit anyway?</source>
        <translation>
            <numerusform>%Ln 条读数尚未保存。仍要退出吗？</numerusform>
        </translation>
    </message>
    <message>
        <source>The readings stored before could not be sealed now (error %1); Tarelog tries again when it stores the next reading.</source>
        <translation>之前保存的记录现在无法加封签（错误 %1）；Tarelog 将在保存下一条记录时再试。</translation>
    </message>
    <message>
        <source>No sample yet</source>
        <translation>尚无读数</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>动态</translation>
    </message>
    <message>
        <source>Stable</source>
        <translation>稳定</translation>
    </message>
    <message>
        <source>Taken</source>
        <translation>已记录</translation>
    </message>
    <message>
        <source>Last reading</source>
        <translation>最近读数</translation>
    </message>
    <message>
        <source>Today&apos;s readings</source>
        <translation>今日读数</translation>
    </message>
    <message>
        <source>No reading yet</source>
        <translation>尚无读数</translation>
    </message>
    <message>
        <source>Token:</source>
        <translation>令牌：</translation>
    </message>
    <message>
        <source>The connection to Tarelog was lost; trying again…</source>
        <translation>与 Tarelog 的连接已断开，正在重试…</translation>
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
        <translation>网页：%1</translation>
    </message>
    <message>
        <source>: not started</source>
        <translation>：未启动</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Statistics...</source>
        <translation>统计...</translation>
    </message>
    <message>
        <source>Products...</source>
        <translation>商品...</translation>
    </message>
    <message>
        <source>Check against product</source>
        <translation>按商品检查</translation>
    </message>
    <message>
        <source>Lot statistics...</source>
        <translation>批次统计...</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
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
    <message>
        <source>Show the time each reading was saved</source>
        <translation>显示每条读数的保存时间</translation>
    </message>
    <message>
        <source>Readings:</source>
        <translation>读数方式：</translation>
    </message>
    <message>
        <source>Each printout</source>
        <translation>每次打印</translation>
    </message>
    <message>
        <source>One reading per stable load</source>
        <translation>每个稳定负载一条读数</translation>
    </message>
    <message>
        <source>Stable load</source>
        <translation>稳定负载</translation>
    </message>
    <message>
        <source>Samples in a row</source>
        <translation>连续样本数</translation>
    </message>
    <message>
        <source>How many samples in a row must agree before the weight counts as stable.</source>
        <translation>重量视为稳定之前必须一致的连续样本数。</translation>
    </message>
    <message>
        <source>May differ by</source>
        <translation>允许偏差</translation>
    </message>
    <message>
        <source>How far those samples may differ; 0: equal as printed.</source>
        <translation>这些样本之间允许的差值；0 表示打印内容完全相同。</translation>
    </message>
    <message>
        <source>Stable mark</source>
        <translation>稳定标记</translation>
    </message>
    <message>
        <source>Text every stable sample carries, such as ST or S S; empty: none.</source>
        <translation>每个稳定样本都带有的文字，例如 ST 或 S S；留空表示无。</translation>
    </message>
    <message>
        <source>Motion mark</source>
        <translation>动态标记</translation>
    </message>
    <message>
        <source>Text a sample in motion carries, such as US, S D or ?; empty: none.</source>
        <translation>动态样本带有的文字，例如 US、S D 或 ?；留空表示无。</translation>
    </message>
    <message>
        <source>Least load</source>
        <translation>最小负载</translation>
    </message>
    <message>
        <source>A load weighs more than this; at or below it the scale counts as unloaded.</source>
        <translation>负载必须大于此值；等于或低于此值时视为秤已卸载。</translation>
    </message>
    <message>
        <source>A new stable weight is a new load</source>
        <translation>新的稳定重量视为新负载</translation>
    </message>
    <message>
        <source>Take a reading whenever the stable weight changes by more than the difference allowed, without unloading (adding to a pallet).</source>
        <translation>稳定重量的变化超过允许偏差时即记录一条读数，无需卸载（例如向托盘上加货）。</translation>
    </message>
    <message>
        <source>Integration…</source>
        <translation>集成…</translation>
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
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 工作簿 (*.xlsx)</translation>
    </message>
    <message>
        <source>Excel 97-2003 workbook (*.xls)</source>
        <translation>Excel 97-2003 工作簿 (*.xls)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>%1 已经存在，要替换它吗？</source>
        <translation>%1 已经存在，要替换它吗？</translation>
    </message>
    <message>
        <source>The workbook could not be saved as %1.
%2</source>
        <translation>无法将工作簿保存为 %1。
%2</translation>
    </message>
    <message>
        <source>%1 is saved, but the system has no program to open it.</source>
        <translation>%1 已保存，但系统中没有能打开它的程序。</translation>
    </message>
    <message>
        <source>Writing %1: row %2 of %3</source>
        <translation>正在写入 %1：第 %2 行，共 %3 行</translation>
    </message>
    <message>
        <source>Closing and compressing the workbook %1…</source>
        <translation>正在关闭并压缩工作簿 %1…</translation>
    </message>
    <message>
        <source>Writing the file %1…</source>
        <translation>正在写入文件 %1…</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
An Excel workbook (*.xlsx) holds up to %3 rows: export the list to that format or to CSV.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表头下最多只能容纳 %2 行。
Excel 工作簿 (*.xlsx) 最多可容纳 %3 行：请将列表导出为该格式或 CSV。</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 97-2003 工作表在表头下最多只能容纳 %2 行。
请导出为 CSV，或缩小日期范围或用关键字查找，然后再导出。</translation>
    </message>
    <message>
        <source>The list has %1 rows, but an Excel workbook sheet holds at most %2 rows below its header.
Export it as CSV, or narrow the date range or search with a keyword, then export again.</source>
        <translation>列表有 %1 行，但 Excel 工作簿的工作表在表头下最多只能容纳 %2 行。
请导出为 CSV，或缩小日期范围或用关键字查找，然后再导出。</translation>
    </message>
    <message>
        <source>%1 is saved, but its checksum file %2 is not: %3</source>
        <translation>%1 已保存，但其校验和文件 %2 未能保存：%3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln cell(s) were longer than a cell holds and were cut to %1 characters.</source>
        <translation>
            <numerusform>%Ln 个单元格超出单元格可容纳的长度，已截断为 %1 个字符。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>服务器：</translation>
    </message>
    <message>
        <source>Station:</source>
        <translation>站点：</translation>
    </message>
    <message>
        <source>A libpq connection string or a postgresql:// URL; empty keeps the readings in Tarelog.db only. Every reading is stored in Tarelog.db first and sent on to the server; while the server cannot be reached, the readings wait and go later. The password comes from ~/.pgpass, PGPASSWORD or a service file, never from here. Empty station: the host name.</source>
        <translation>libpq 连接字符串或 postgresql:// URL；留空则读数只保存在 Tarelog.db 中。每个读数先保存到 Tarelog.db，再发送到服务器；服务器无法访问时，读数会等待，稍后再发送。密码来自 ~/.pgpass、PGPASSWORD 或服务文件，绝不在此填写。站点留空：使用主机名。</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>测试连接</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>正在测试…</translation>
    </message>
    <message>
        <source>No server: the readings stay in Tarelog.db.</source>
        <translation>未设置服务器：读数只保存在 Tarelog.db 中。</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>未连接：%1</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but the table SaveData cannot be used: %2</source>
        <translation>已连接到 PostgreSQL %1，但无法使用表 SaveData：%2</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1 as %2, but the server does not let this station add readings to SaveData.</source>
        <translation>已以 %2 身份连接到 PostgreSQL %1，但服务器不允许本站点向 SaveData 添加读数。</translation>
    </message>
    <message>
        <source>The stored server setting is not used: %1</source>
        <translation>已保存的服务器设置未被使用：%1</translation>
    </message>
    <message>
        <source>This server setting cannot be used: %1</source>
        <translation>无法使用此服务器设置：%1</translation>
    </message>
</context>
<context>
    <name>CTarelogSetDlg</name>
    <message>
        <source>Server…</source>
        <translation>服务器…</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>The server refuses this station's readings: %1</source>
        <translation>服务器拒绝本站点的读数：%1</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>This station</source>
        <translation>本站点</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>所有站点</translation>
    </message>
    <message>
        <source>Every station</source>
        <translation>全部站点</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>站点</translation>
    </message>
    <message>
        <source>The server could not be searched: %1</source>
        <translation>无法在服务器上查找：%1</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting</source>
        <translation>服务器：正在连接</translation>
    </message>
    <message>
        <source>Server: connected</source>
        <translation>服务器：已连接</translation>
    </message>
    <message>
        <source>Server: offline since %1</source>
        <translation>服务器：自 %1 起离线</translation>
    </message>
    <message>
        <source>Server: refused since %1</source>
        <translation>服务器：自 %1 起拒绝接收</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>%1 cannot be opened (error %2)</source>
        <translation>无法打开 %1（错误 %2）</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>服务器在 %1 秒内没有应答</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>服务器关闭了连接</translation>
    </message>
</context>
<context>
    <name>PgConnection</name>
    <message>
        <source>not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>not a connection string or a postgresql:// URL that libpq can read</source>
        <translation>不是 libpq 能读取的连接字符串或 postgresql:// URL</translation>
    </message>
    <message>
        <source>it holds a password; give the password through ~/.pgpass, PGPASSWORD or a service file instead</source>
        <translation>其中含有密码；请改用 ~/.pgpass、PGPASSWORD 或服务文件提供密码</translation>
    </message>
    <message>
        <source>no answer from the server within %1 s</source>
        <translation>服务器在 %1 秒内没有应答</translation>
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
<context>
    <name>RequestCommand</name>
    <message>
        <source>SI: the weight now</source>
        <translation>SI：当前重量</translation>
    </message>
    <message>
        <source>S: the stable weight</source>
        <translation>S：稳定重量</translation>
    </message>
    <message>
        <source>P: print</source>
        <translation>P：打印</translation>
    </message>
    <message>
        <source>W: weight</source>
        <translation>W：重量</translation>
    </message>
    <message>
        <source>ESC P: print</source>
        <translation>ESC P：打印</translation>
    </message>
    <message>
        <source>The command ends with a single backslash; write \\ for a backslash.</source>
        <translation>命令以单个反斜杠结尾；反斜杠本身请写作 \\。</translation>
    </message>
    <message>
        <source>\x must be followed by one or two hexadecimal digits, as in \x1B.</source>
        <translation>\x 后面必须跟一到两位十六进制数字，例如 \x1B。</translation>
    </message>
    <message>
        <source>Unknown escape \%1: use \r, \n, \t, \e, \0, \\ or \xHH.</source>
        <translation>未知的转义 \%1：请使用 \r、\n、\t、\e、\0、\\ 或 \xHH。</translation>
    </message>
</context>
<context>
    <name>CReadingCommitter</name>
    <message>
        <source>Tarelog.db cannot be opened</source>
        <translation>无法打开 Tarelog.db</translation>
    </message>
</context>
<context>
    <name>ServerStatus</name>
    <message>
        <source>Server: connecting, offline since %1</source>
        <translation>服务器：正在连接，自 %1 起离线</translation>
    </message>
    <message>
        <source>Server: offline</source>
        <translation>服务器：离线</translation>
    </message>
    <message>
        <source>Server: refused</source>
        <translation>服务器：拒绝接收</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) waiting</source>
        <translation>
            <numerusform>%Ln 条读数等待发送</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading(s) set aside</source>
        <translation>
            <numerusform>%Ln 条读数被搁置</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln waiting</source>
        <translation>
            <numerusform>%Ln 条待发</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln set aside</source>
        <translation>
            <numerusform>%Ln 条搁置</numerusform>
        </translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>已搁置：%1</translation>
    </message>
    <message>
        <source>This station on the server: %1</source>
        <translation>本站点在服务器上的名称：%1</translation>
    </message>
</context>
<context>
    <name>CServerForwarder</name>
    <message>
        <source>the server holds another reading %1 of this Tarelog.db (stored %2); is a copy of this file sending too?</source>
        <translation>服务器上已有本 Tarelog.db 的另一条读数 %1（保存于 %2）；是否有本文件的副本也在发送？</translation>
    </message>
    <message>
        <source>never</source>
        <translation>从未</translation>
    </message>
    <message>
        <source>the station name "%1" belongs to another Tarelog.db, on host %2 (last sent: %3); nothing of this file was stored. If this PC replaces that one, confirm it in the server panel.</source>
        <translation>站点名称“%1”属于另一个 Tarelog.db（主机 %2，最后发送：%3）；本文件的读数均未保存。如果本电脑替换了那台电脑，请在服务器面板中确认。</translation>
    </message>
    <message>
        <source>the readings the server refused could not be noted in Tarelog.db</source>
        <translation>无法在 Tarelog.db 中记录服务器拒绝的读数</translation>
    </message>
</context>
<context>
    <name>CTarelogDlg</name>
    <message>
        <source>On the server this station is now called "%1" (until now "%2"). Its readings sent so far keep the name they were sent under.</source>
        <translation>本站点在服务器上现名为“%1”（此前为“%2”）。已发送的读数保留发送时的名称。</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>Connected to PostgreSQL %1 as %2 (text stored as UTF-8); this station may add readings.</source>
        <translation>已以 %2 身份连接到 PostgreSQL %1（文本以 UTF-8 保存）；本站点可以添加读数。</translation>
    </message>
    <message>
        <source>Connected to PostgreSQL %1, but its database stores text as %2, not UTF-8: readings with characters %2 lacks (Chinese text, for one) could not be stored there. Use a database created with ENCODING 'UTF8'.</source>
        <translation>已连接到 PostgreSQL %1，但其数据库以 %2 而非 UTF-8 保存文本：含有 %2 所缺字符（例如中文）的读数无法保存在那里。请使用以 ENCODING 'UTF8' 创建的数据库。</translation>
    </message>
</context>
<context>
    <name>CShowAllDataDlg</name>
    <message>
        <source>Received</source>
        <translation>接收时间</translation>
    </message>
    <message>
        <source>On the server</source>
        <translation>服务器上</translation>
    </message>
    <message>
        <source>Set aside: %1</source>
        <translation>已搁置：%1</translation>
    </message>
    <message>
        <source>Deleted on the server %1</source>
        <translation>已于 %1 在服务器上删除</translation>
    </message>
</context>
<context>
    <name>CServerSetDlg</name>
    <message>
        <source>This PC replaces the one on host %1 as station "%2"</source>
        <translation>本电脑替换主机 %1 上的那台，作为站点“%2”</translation>
    </message>
    <message>
        <source>The server records it; from then on it refuses the other file's readings.</source>
        <translation>服务器会记录此事；此后拒绝另一个文件的读数。</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Tarelog is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY. The licence:</source>
        <translation>Tarelog 是自由软件：您可以依据 GNU 通用公共许可证第 3 版或（由您选择）任何更新的版本（GPL-3.0-or-later）使用、研究、分享和修改它。本程序不提供任何担保。许可证全文：</translation>
    </message>
</context>
<context>
    <name>Integrity</name>
    <message>
        <source>the file cannot be opened</source>
        <translation>无法打开该文件</translation>
    </message>
    <message>
        <source>the file has no identity</source>
        <translation>该文件没有标识</translation>
    </message>
    <message>
        <source>reading %1: changed outside Tarelog</source>
        <translation>记录 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>readings %1: changed outside Tarelog</source>
        <translation>记录 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>reading %1: removed outside Tarelog</source>
        <translation>记录 %1：在 Tarelog 之外被删除</translation>
    </message>
    <message>
        <source>readings %1: removed outside Tarelog</source>
        <translation>记录 %1：在 Tarelog 之外被删除</translation>
    </message>
    <message>
        <source>reading %1: not sealed by Tarelog</source>
        <translation>记录 %1：未经 Tarelog 封签</translation>
    </message>
    <message>
        <source>readings %1: not sealed by Tarelog</source>
        <translation>记录 %1：未经 Tarelog 封签</translation>
    </message>
    <message>
        <source>audit entry %1: changed outside Tarelog</source>
        <translation>审计条目 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>audit entries %1: changed outside Tarelog</source>
        <translation>审计条目 %1：在 Tarelog 之外被修改</translation>
    </message>
    <message>
        <source>audit entry %1: removed outside Tarelog</source>
        <translation>审计条目 %1：在 Tarelog 之外被删除</translation>
    </message>
    <message>
        <source>audit entries %1: removed outside Tarelog</source>
        <translation>审计条目 %1：在 Tarelog 之外被删除</translation>
    </message>
    <message>
        <source>audit entry %1: not written by Tarelog</source>
        <translation>审计条目 %1：并非由 Tarelog 写入</translation>
    </message>
    <message>
        <source>audit entries %1: not written by Tarelog</source>
        <translation>审计条目 %1：并非由 Tarelog 写入</translation>
    </message>
    <message>
        <source>The file cannot be checked: %1</source>
        <translation>无法检查该文件：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s)</source>
        <translation>
            <numerusform>%n 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, none sealed yet: the file has not been opened by a Tarelog that seals its readings</source>
        <translation>%1，尚未封签：该文件还未被具有封签功能的 Tarelog 打开过</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) recorded</source>
        <translation>
            <numerusform>已记录 %n 项更改</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, check stopped</source>
        <translation>%1，%2，检查已中止</translation>
    </message>
    <message>
        <source>%1, %2, all intact</source>
        <translation>%1，%2，全部完好</translation>
    </message>
    <message numerus="yes">
        <source>%1, %2, %n finding(s)</source>
        <translation>
            <numerusform>%1，%2，发现 %n 处问题</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutboxStatus</name>
    <message>
        <source>%1: connecting</source>
        <translation>%1：正在连接</translation>
    </message>
    <message>
        <source>%1: connected</source>
        <translation>%1：已连接</translation>
    </message>
    <message>
        <source>%1: offline since %2</source>
        <translation>%1：自 %2 起离线</translation>
    </message>
    <message>
        <source>%1: offline</source>
        <translation>%1：离线</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message numerus="yes">
        <source>%n reading(s) waiting</source>
        <translation>
            <numerusform>%n 条读数等待</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n waiting</source>
        <translation>
            <numerusform>%n 条等待</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AuditCommand</name>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>已为 %n 条旧记录加封签</numerusform>
        </translation>
    </message>
    <message>
        <source>reading %1: %2 corrected from “%3” to “%4”</source>
        <translation>记录 %1：%2 由“%3”更正为“%4”</translation>
    </message>
    <message>
        <source>reading %1 deleted</source>
        <translation>记录 %1 已删除</translation>
    </message>
    <message>
        <source>reading %1 marked deleted</source>
        <translation>记录 %1 已标记为删除</translation>
    </message>
    <message>
        <source>setting %1 changed from “%2” to “%3”</source>
        <translation>设置 %1 由“%2”改为“%3”</translation>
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
        <translation>正在为此版本 Tarelog 之前保存的记录加封签…</translation>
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
        <translation>为什么？请选择以前的原因或输入新原因</translation>
    </message>
</context>
<context>
    <name>CHistoryDlg</name>
    <message>
        <source>History of reading %1</source>
        <translation>记录 %1 的历史</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, not sealed.</source>
        <translation>记录 %1，保存于 %2，未封签。</translation>
    </message>
    <message>
        <source>Reading %1, stored %2, sealed %3.</source>
        <translation>记录 %1，保存于 %2，封签 %3。</translation>
    </message>
    <message>
        <source>When</source>
        <translation>时间</translation>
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
        <translation>保存</translation>
    </message>
    <message>
        <source>%1 corrected</source>
        <translation>更正 %1</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>已删除</translation>
    </message>
    <message>
        <source>Marked deleted</source>
        <translation>标记为删除</translation>
    </message>
    <message numerus="yes">
        <source>%n older reading(s) sealed</source>
        <translation>
            <numerusform>已为 %n 条旧记录加封签</numerusform>
        </translation>
    </message>
    <message>
        <source>Setting %1 changed</source>
        <translation>设置 %1 已更改</translation>
    </message>
</context>
<context>
    <name>CIntegrationSetDlg</name>
    <message>
        <source>Integration</source>
        <translation>集成</translation>
    </message>
    <message>
        <source>Every stored reading can go on to other systems as JSON, in order and at least once. Passwords and tokens are read from files readable by you only (chmod 600); an MQTT password may also come from TARELOG_MQTT_PASSWORD.</source>
        <translation>每条已保存的读数都可以 JSON 形式按顺序、至少一次地发送给其他系统。密码和令牌从只有您能读取的文件中读取（chmod 600）；MQTT 密码也可来自 TARELOG_MQTT_PASSWORD。</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>MQTT broker</source>
        <translation>MQTT 代理</translation>
    </message>
    <message>
        <source>the system&apos;s CAs</source>
        <translation>系统的 CA</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 文件</translation>
    </message>
    <message>
        <source>Password file</source>
        <translation>密码文件</translation>
    </message>
    <message>
        <source>Webhook</source>
        <translation>Webhook</translation>
    </message>
    <message>
        <source>Token file</source>
        <translation>令牌文件</translation>
    </message>
    <message>
        <source>Local web page and API</source>
        <translation>本地网页和 API</translation>
    </message>
    <message>
        <source>off; 8080 for 127.0.0.1:8080</source>
        <translation>关闭；8080 即 127.0.0.1:8080</translation>
    </message>
    <message>
        <source>needed unless it listens on 127.0.0.1</source>
        <translation>除非只监听 127.0.0.1，否则必须提供</translation>
    </message>
    <message>
        <source>Listen on</source>
        <translation>监听</translation>
    </message>
    <message>
        <source>Trying…</source>
        <translation>正在尝试…</translation>
    </message>
    <message>
        <source>It works.</source>
        <translation>可以使用。</translation>
    </message>
    <message>
        <source>No broker is set.</source>
        <translation>未设置代理。</translation>
    </message>
    <message>
        <source>No webhook is set.</source>
        <translation>未设置 Webhook。</translation>
    </message>
    <message>
        <source>The web page is off.</source>
        <translation>网页已关闭。</translation>
    </message>
    <message>
        <source>listening on %1 needs a token file: only 127.0.0.1 may go without</source>
        <translation>监听 %1 需要令牌文件：只有 127.0.0.1 可以不用</translation>
    </message>
    <message>
        <source>%1 port %2: %3</source>
        <translation>%1 端口 %2：%3</translation>
    </message>
    <message>
        <source>It can listen there.</source>
        <translation>可以在此监听。</translation>
    </message>
</context>
<context>
    <name>CSaveFileDialog</name>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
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
        <translation>等待称量</translation>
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
        <translation>低于 T1 %1 %</translation>
    </message>
    <message>
        <source>below T2 %1</source>
        <translation>低于 T2 %1</translation>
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
        <translation>新建</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>The data line of the printout whose value holds the weight (1 to 9); 1 for a scale that streams its weight.</source>
        <translation>打印单中含重量的数据行（1 到 9）；连续发送重量的秤为 1。</translation>
    </message>
    <message>
        <source>TNE from the legal table</source>
        <translation>按法定表的允许短缺量</translation>
    </message>
    <message>
        <source>My own TNE</source>
        <translation>自定允许短缺量</translation>
    </message>
    <message>
        <source>My own T1 and T2</source>
        <translation>自定 T1 和 T2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>标注净含量 Qn</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>皮重</translation>
    </message>
    <message>
        <source>Weight in data line</source>
        <translation>重量所在数据行</translation>
    </message>
    <message>
        <source>Limits</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>允许短缺量</translation>
    </message>
    <message>
        <source>Own limits</source>
        <translation>自定限值</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>Save product</source>
        <translation>保存商品</translation>
    </message>
    <message>
        <source>Lots and lists</source>
        <translation>批次与列表</translation>
    </message>
    <message>
        <source>Date range (today in the live check)</source>
        <translation>日期范围（实时检查中为今天）</translation>
    </message>
    <message>
        <source>A lot is named by</source>
        <translation>批次按</translation>
    </message>
    <message>
        <source>Show product, net and zone in the lists and exports</source>
        <translation>在列表和导出中显示商品、净重和区间</translation>
    </message>
    <message>
        <source>Give the TNE.</source>
        <translation>请输入允许短缺量。</translation>
    </message>
    <message>
        <source>Give T1 and T2.</source>
        <translation>请输入 T1 和 T2。</translation>
    </message>
    <message>
        <source>TNE %1 %2 (legal table)</source>
        <translation>允许短缺量 %1 %2（法定表）</translation>
    </message>
    <message>
        <source>TNE %1 %2</source>
        <translation>允许短缺量 %1 %2</translation>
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
        <translation>已有商品“%1”。</translation>
    </message>
    <message>
        <source>The product could not be stored: %1</source>
        <translation>无法保存商品：%1</translation>
    </message>
    <message>
        <source>Remove the product &quot;%1&quot;? Its readings keep its name.</source>
        <translation>删除商品“%1”？其称量记录保留该名称。</translation>
    </message>
</context>
<context>
    <name>CStatisticsDlg</name>
    <message>
        <source>Lot statistics</source>
        <translation>批次统计</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Date range</source>
        <translation>日期范围</translation>
    </message>
    <message>
        <source>Lot by</source>
        <translation>批次按</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>件数 (n)</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>标准差</translation>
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
        <translation>极差</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>低于 T1（含 T2）</translation>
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
        <translation>运行图</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>X̄/s chart</source>
        <translation>X̄/s 控制图</translation>
    </message>
    <message>
        <source>Report (PDF)…</source>
        <translation>报告 (PDF)…</translation>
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
        <translation>本批没有包装件。</translation>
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
        <translation>批次报告 %1</translation>
    </message>
    <message>
        <source>Save the lot report</source>
        <translation>保存批次报告</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>The report could not be written: %1</source>
        <translation>无法写入报告：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n 条选中的记录</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LotCharts</name>
    <message>
        <source>Subgroup of five</source>
        <translation>五件一组</translation>
    </message>
    <message>
        <source>Centre %1</source>
        <translation>中心线 %1</translation>
    </message>
    <message>
        <source>UCL %1</source>
        <translation>上控制限 %1</translation>
    </message>
    <message>
        <source>LCL %1</source>
        <translation>下控制限 %1</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>Mean of five (X̄)</source>
        <translation>五件平均 (X̄)</translation>
    </message>
    <message>
        <source>Net</source>
        <translation>净重</translation>
    </message>
    <message>
        <source>Pack</source>
        <translation>件</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>件数</translation>
    </message>
    <message>
        <source>Qn %1</source>
        <translation>Qn %1</translation>
    </message>
    <message>
        <source>Run chart</source>
        <translation>运行图</translation>
    </message>
    <message>
        <source>Standard deviation of five (s)</source>
        <translation>五件标准差 (s)</translation>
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
        <translation>短缺：低于 T1</translation>
    </message>
    <message>
        <source>Reject: below T2</source>
        <translation>剔除：低于 T2</translation>
    </message>
    <message>
        <source>Over the upper limit</source>
        <translation>超过上限</translation>
    </message>
    <message>
        <source>No weight</source>
        <translation>无重量</translation>
    </message>
    <message>
        <source>the mean is below the nominal quantity</source>
        <translation>平均值低于标注净含量</translation>
    </message>
    <message>
        <source>more than 2.5 % of the packs are below T1</source>
        <translation>超过 2.5 % 的包装件低于 T1</translation>
    </message>
    <message>
        <source>a pack is below T2</source>
        <translation>有包装件低于 T2</translation>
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
        <translation>标注净含量必须是大于 0 的数。</translation>
    </message>
    <message>
        <source>Give both T1 and T2, or neither.</source>
        <translation>T1 和 T2 要么都填，要么都不填。</translation>
    </message>
    <message>
        <source>Give either a TNE or T1 and T2, not both.</source>
        <translation>请填允许短缺量或 T1 和 T2，不要同时填。</translation>
    </message>
    <message>
        <source>T2 must lie below T1, and T1 not above the nominal quantity.</source>
        <translation>T2 必须低于 T1，且 T1 不得高于标注净含量。</translation>
    </message>
    <message>
        <source>The TNE must be above 0 and below the nominal quantity.</source>
        <translation>允许短缺量必须大于 0 且小于标注净含量。</translation>
    </message>
    <message>
        <source>Below 5 g or 5 ml the table gives no TNE: give T1 and T2.</source>
        <translation>低于 5 g 或 5 ml 时法定表没有允许短缺量：请填 T1 和 T2。</translation>
    </message>
    <message>
        <source>The table knows g, kg, ml and l only: for this unit give a TNE or T1 and T2.</source>
        <translation>法定表只适用于 g、kg、ml 和 l：此单位请填允许短缺量或 T1 和 T2。</translation>
    </message>
    <message>
        <source>The upper limit must not lie below the nominal quantity.</source>
        <translation>上限不得低于标注净含量。</translation>
    </message>
    <message>
        <source>The product needs a name.</source>
        <translation>商品需要名称。</translation>
    </message>
    <message>
        <source>The weight&apos;s slot must be 1 to 9.</source>
        <translation>重量所在数据行必须是 1 到 9。</translation>
    </message>
    <message>
        <source>The tare must be 0 or more.</source>
        <translation>皮重必须为 0 或以上。</translation>
    </message>
    <message>
        <source>The product needs a unit.</source>
        <translation>商品需要单位。</translation>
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
        <translation>该商品的全部记录</translation>
    </message>
    <message>
        <source>Below T1 (T2 included)</source>
        <translation>低于 T1（含 T2）</translation>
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
        <translation>批次报告：%1</translation>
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
        <translation>净重</translation>
    </message>
    <message>
        <source>No more than 2.5 % of the packs below T1</source>
        <translation>低于 T1 的包装件不超过 2.5 %</translation>
    </message>
    <message>
        <source>No pack below T2</source>
        <translation>没有包装件低于 T2</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Nominal quantity Qn</source>
        <translation>标注净含量 Qn</translation>
    </message>
    <message>
        <source>None.</source>
        <translation>无。</translation>
    </message>
    <message>
        <source>PASS: the lot meets the rules</source>
        <translation>合格：本批符合规定</translation>
    </message>
    <message>
        <source>Packs (n)</source>
        <translation>件数 (n)</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>打印时间</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>商品</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>极差</translation>
    </message>
    <message>
        <source>Readings below T1</source>
        <translation>低于 T1 的记录</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>标准差</translation>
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
        <translation>允许短缺量（法定表）</translation>
    </message>
    <message>
        <source>TNE</source>
        <translation>允许短缺量</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>皮重</translation>
    </message>
    <message>
        <source>The mean is at least Qn</source>
        <translation>平均值不低于 Qn</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Upper limit</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>区间</translation>
    </message>
    <message>
        <source>the lot holds no pack</source>
        <translation>本批没有包装件</translation>
    </message>
    <message numerus="yes">
        <source>%n chosen reading(s)</source>
        <translation>
            <numerusform>%n 条选中的记录</numerusform>
        </translation>
    </message>
</context>
</TS>
