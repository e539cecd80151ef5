<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>AboutDialog</name>
    <message>
        <source>en_US</source>
        <extracomment>The locale whose month names the build date uses (e.g. tr_TR).</extracomment>
        <translation>ar_EG</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Velmarix</source>
        <translation>Velmarix</translation>
    </message>
    <message>
        <source>&lt;img src=&quot;:/icon/orvanta.ico&quot; width=&quot;40&quot; height=&quot;40&quot;&gt;</source>
        <translation>&lt;img src=&quot;:/icon/orvanta.ico&quot; width=&quot;40&quot; height=&quot;40&quot;&gt;</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>الإصدار</translation>
    </message>
    <message>
        <source>Last Updated:</source>
        <translation>آخر تحديث:</translation>
    </message>
    <message>
        <source>&lt;p&gt;Quillon is only a (Fintech) software technology, We do not offer Financial Brokerage.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Quillon مجرد تقنية برمجية (تقنية مالية)، ونحن لا نقدم خدمات الوساطة المالية.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>iOS</source>
        <translation>iOS</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>End-user license agreement</source>
        <translation>اتفاقية ترخيص المستخدم النهائي</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change Password</source>
        <translation>تغيير كلمة المرور</translation>
    </message>
    <message>
        <source>Main Password</source>
        <translation>كلمة المرور الرئيسية</translation>
    </message>
    <message>
        <source>Read-Only Password</source>
        <translation>كلمة مرور القراءة فقط</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>كلمة المرور الرئيسية:</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>كلمة المرور الجديدة:</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>تأكيد كلمة المرور:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Main password is not correct!</source>
        <translation>كلمة المرور الرئيسية غير صحيحة!</translation>
    </message>
    <message>
        <source>New password does not match!</source>
        <translation>كلمة المرور الجديدة غير متطابقة!</translation>
    </message>
    <message>
        <source>New password can not be empty!</source>
        <translation>لا يمكن أن تكون كلمة المرور الجديدة فارغة!</translation>
    </message>
    <message>
        <source>Error occured!</source>
        <translation>حدث خطأ!</translation>
    </message>
    <message>
        <source>Password changed successfully!</source>
        <translation>تم تغيير كلمة المرور بنجاح!</translation>
    </message>
</context>
<context>
    <name>ChartWindowManager</name>
    <message>
        <source>Net Volume: %1</source>
        <translation>صافي الحجم: %1</translation>
    </message>
</context>
<context>
    <name>ClientLanguage</name>
    <message>
        <source>Languages</source>
        <translation>اللغات</translation>
    </message>
</context>
<context>
    <name>ChartObjectListDialog</name>
    <message>
        <source>Object List</source>
        <translation>قائمة الكائنات</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>حذف الكل</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>Client_Terminal</name>
    <message>
        <source>%1 (line %2)</source>
        <translation>%1 (السطر %2)</translation>
    </message>
    <message>
        <source>ERROR: %1</source>
        <translation>خطأ: %1</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>رسم تصحيح فيبوناتشي</translation>
    </message>
    <message>
        <source>Click on the highest Candle in chart first.</source>
        <translation>انقر أولاً على أعلى شمعة في الرسم البياني.</translation>
    </message>
    <message>
        <source>Client_Terminal</source>
        <translation>محطة العميل</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;ملف</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;أدوات</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;نافذة</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;عرض</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;مساعدة</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>صندوق الأدوات</translation>
    </message>
    <message>
        <source>Trade</source>
        <translation>التداول</translation>
    </message>
    <message>
        <source>History</source>
        <translation>السجل</translation>
    </message>
    <message>
        <source>Net Trade</source>
        <translation>صافي التداول</translation>
    </message>
    <message>
        <source>Markets</source>
        <translation>الأسواق</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>الرموز</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>الحسابات</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>الخادم</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>رقم الحساب</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>شريط الأدوات</translation>
    </message>
    <message>
        <source>toolBar_2</source>
        <translation>شريط الأدوات 2</translation>
    </message>
    <message>
        <source>toolBar_3</source>
        <translation>شريط الأدوات 3</translation>
    </message>
    <message>
        <source>Connect to Trade server</source>
        <translation>الاتصال بخادم التداول</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>خط عمودي</translation>
    </message>
    <message>
        <source>Fibonacci Retracement</source>
        <translation>تصحيح فيبوناتشي</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>خط أفقي</translation>
    </message>
    <message>
        <source>Trendline</source>
        <translation>خط الاتجاه</translation>
    </message>
    <message>
        <source>Bar Chart</source>
        <translation>رسم بياني بالأعمدة</translation>
    </message>
    <message>
        <source>Alt+1</source>
        <translation>Alt+1</translation>
    </message>
    <message>
        <source>Candlesticks</source>
        <translation>الشموع اليابانية</translation>
    </message>
    <message>
        <source>Alt+2</source>
        <translation>Alt+2</translation>
    </message>
    <message>
        <source>New Order</source>
        <translation>أمر جديد</translation>
    </message>
    <message>
        <source>Place New Order</source>
        <translation>إرسال أمر جديد</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Tile Windows</source>
        <translation>ترتيب النوافذ متجاورة</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>ترتيب متتالٍ</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>المؤشر</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>خطوط التقاطع</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>1 Minute chart</source>
        <translation>رسم بياني لدقيقة واحدة</translation>
    </message>
    <message>
        <source>M5</source>
        <translation>M5</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 دقائق</translation>
    </message>
    <message>
        <source>M15</source>
        <translation>M15</translation>
    </message>
    <message>
        <source>15 minutes chart</source>
        <translation>رسم بياني لـ 15 دقيقة</translation>
    </message>
    <message>
        <source>M30</source>
        <translation>M30</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 دقيقة</translation>
    </message>
    <message>
        <source>H1</source>
        <translation>H1</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>ساعة واحدة</translation>
    </message>
    <message>
        <source>H4</source>
        <translation>H4</translation>
    </message>
    <message>
        <source>4 Hours</source>
        <translation>4 ساعات</translation>
    </message>
    <message>
        <source>D1</source>
        <translation>D1</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>يومي</translation>
    </message>
    <message>
        <source>W1</source>
        <translation>W1</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>أسبوعي</translation>
    </message>
    <message>
        <source>MN</source>
        <translation>MN</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>شهري</translation>
    </message>
    <message>
        <source>ZOOMIN</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>ZOOMOUT</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>اتصال</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>قطع الاتصال</translation>
    </message>
    <message>
        <source>Open Demo</source>
        <translation>فتح حساب تجريبي</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>تغيير كلمة المرور</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>الرسوم البيانية</translation>
    </message>
    <message>
        <source>Copy Trading</source>
        <translation>نسخ التداول</translation>
    </message>
    <message>
        <source>Client Terminal</source>
        <translation>محطة العميل</translation>
    </message>
    <message>
        <source>Refresh Broker List</source>
        <translation>تحديث قائمة الوسطاء</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Toggle Suspension Detection</source>
        <translation>تشغيل/إيقاف كشف تعليق الخادم</translation>
    </message>
    <message>
        <source>Python Script Editor</source>
        <translation>محرر نصوص بايثون</translation>
    </message>
    <message>
        <source>Server Suspended</source>
        <translation>تم تعليق الخادم</translation>
    </message>
    <message>
        <source>Server Unavailable. Please contact your broker.</source>
        <translation>الخادم غير متاح. يرجى التواصل مع الوسيط الخاص بك.</translation>
    </message>
    <message>
        <source>Show Chart</source>
        <translation>عرض الرسم البياني</translation>
    </message>
    <message>
        <source>Change Color</source>
        <translation>تغيير اللون</translation>
    </message>
    <message>
        <source>Change Font Size</source>
        <translation>تغيير حجم الخط</translation>
    </message>
    <message>
        <source>Add/Hide Symbol</source>
        <translation>إضافة/إخفاء رمز</translation>
    </message>
    <message>
        <source>Symbol Specification</source>
        <translation>مواصفات الرمز</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>الأعمدة</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>Failed to translate.</source>
        <translation>فشلت الترجمة.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>حذف الحساب</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this account?</source>
        <translation>هل أنت متأكد من أنك تريد حذف هذا الحساب؟</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>تحذير</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>عمليات التداول مقيدة في وضع القراءة فقط.</translation>
    </message>
    <message>
        <source>Not connected to a trade server.</source>
        <translation>غير متصل بخادم التداول.</translation>
    </message>
    <message>
        <source>Trade failed: %1</source>
        <translation>فشلت الصفقة: %1</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>فشل تسجيل الدخول</translation>
    </message>
    <message>
        <source>Connecting to trade server failed. Please check your credentials and try again.</source>
        <translation>فشل الاتصال بخادم التداول. يرجى التحقق من بيانات الدخول والمحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Change Table Color</source>
        <translation>تغيير لون الجدول</translation>
    </message>
    <message>
        <source>Change color for:</source>
        <translation>تغيير اللون لـ:</translation>
    </message>
    <message>
        <source>one color</source>
        <translation>لون واحد</translation>
    </message>
    <message>
        <source>custom design</source>
        <translation>تصميم مخصص</translation>
    </message>
    <message>
        <source>Select Table Color</source>
        <translation>اختر لون الجدول</translation>
    </message>
    <message>
        <source>Select Base Color</source>
        <translation>اختر اللون الأساسي</translation>
    </message>
    <message>
        <source>Select Alternate Color</source>
        <translation>اختر اللون البديل</translation>
    </message>
    <message>
        <source>Positions</source>
        <translation>المراكز</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>الأوامر</translation>
    </message>
    <message>
        <source>Deals</source>
        <translation>الصفقات</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>الفترة</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>اليوم</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>هذا الأسبوع</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>هذا الشهر</translation>
    </message>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
    <message>
        <source>Custom date</source>
        <translation>تاريخ مخصص</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>تقرير</translation>
    </message>
    <message>
        <source>HTML (Web Browser)</source>
        <translation>HTML (متصفح الويب)</translation>
    </message>
    <message>
        <source>Select Custom Date Range</source>
        <translation>اختر نطاق تاريخ مخصص</translation>
    </message>
    <message>
        <source>Enter the start and the end date:</source>
        <translation>أدخل تاريخ البداية وتاريخ النهاية:</translation>
    </message>
    <message>
        <source>Input Error</source>
        <translation>خطأ في الإدخال</translation>
    </message>
    <message>
        <source>Please use the format: YYYY-MM-DD to YYYY-MM-DD.</source>
        <translation>يرجى استخدام الصيغة: YYYY-MM-DD to YYYY-MM-DD.</translation>
    </message>
    <message>
        <source>Invalid Date Format</source>
        <translation>صيغة تاريخ غير صالحة</translation>
    </message>
    <message>
        <source>Please enter valid dates in the format YYYY-MM-DD.</source>
        <translation>يرجى إدخال تواريخ صالحة بالصيغة YYYY-MM-DD.</translation>
    </message>
    <message>
        <source>Invalid Dates</source>
        <translation>تواريخ غير صالحة</translation>
    </message>
    <message>
        <source>The start date must be before or equal to the end date.</source>
        <translation>يجب أن يكون تاريخ البداية قبل تاريخ النهاية أو مساويًا له.</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>حفظ الملف</translation>
    </message>
    <message>
        <source>HTML Files(*.html)</source>
        <translation>ملفات HTML (*.html)</translation>
    </message>
    <message>
        <source>Close Position</source>
        <translation>إغلاق المركز</translation>
    </message>
    <message>
        <source>Close By Hedge</source>
        <translation>إغلاق بمركز معاكس</translation>
    </message>
    <message>
        <source>Close All Position</source>
        <translation>إغلاق جميع المراكز</translation>
    </message>
    <message>
        <source>Close All Profit Position</source>
        <translation>إغلاق جميع المراكز الرابحة</translation>
    </message>
    <message>
        <source>Close All Loss Position</source>
        <translation>إغلاق جميع المراكز الخاسرة</translation>
    </message>
    <message>
        <source>Modify Position</source>
        <translation>تعديل المركز</translation>
    </message>
    <message>
        <source>Delete Order</source>
        <translation>حذف الأمر</translation>
    </message>
    <message>
        <source>Modify Order</source>
        <translation>تعديل الأمر</translation>
    </message>
    <message>
        <source>Auto Arrange</source>
        <translation>ترتيب تلقائي</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>إزالة المحدد</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>النصوص البرمجية</translation>
    </message>
    <message>
        <source>Resume Script</source>
        <translation>استئناف النص</translation>
    </message>
    <message>
        <source>Pause Script</source>
        <translation>إيقاف النص مؤقتًا</translation>
    </message>
    <message>
        <source>Script is empty</source>
        <translation>النص البرمجي فارغ</translation>
    </message>
    <message>
        <source>Script executor not available</source>
        <translation>منفذ النصوص غير متاح</translation>
    </message>
    <message>
        <source>Executing script...</source>
        <translation>جارٍ تنفيذ النص...</translation>
    </message>
    <message>
        <source>Script Running</source>
        <translation>النص قيد التشغيل</translation>
    </message>
    <message>
        <source>Stop the running script before removing it from the list.</source>
        <translation>أوقف النص الجاري قبل إزالته من القائمة.</translation>
    </message>
    <message>
        <source>Script stopped</source>
        <translation>تم إيقاف النص</translation>
    </message>
    <message>
        <source>Python runtime setup issue. Open Script Editor log for fix steps.</source>
        <translation>مشكلة في إعداد بيئة بايثون. افتح سجل محرر النصوص لخطوات الإصلاح.</translation>
    </message>
    <message>
        <source>Script error: %1</source>
        <translation>خطأ في النص: %1</translation>
    </message>
    <message>
        <source>Script execution finished</source>
        <translation>انتهى تنفيذ النص</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>السجل اليومي</translation>
    </message>
    <message>
        <source>Search market</source>
        <translation>البحث في السوق</translation>
    </message>
    <message>
        <source>Default Colors</source>
        <translation>الألوان الافتراضية</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>التقويم</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>الرمز</translation>
    </message>
    <message>
        <source>Bid</source>
        <translation>العرض</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>الطلب</translation>
    </message>
    <message>
        <source>Spread</source>
        <translation>الفارق</translation>
    </message>
    <message>
        <source>High</source>
        <translation>الأعلى</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>الأدنى</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>الوقت</translation>
    </message>
    <message>
        <source>%H</source>
        <translation>%أع</translation>
    </message>
    <message>
        <source>%L</source>
        <translation>%أد</translation>
    </message>
    <message>
        <source>symbol</source>
        <translation>الرمز</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>التذكرة</translation>
    </message>
    <message>
        <source>time</source>
        <translation>الوقت</translation>
    </message>
    <message>
        <source>type</source>
        <translation>النوع</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>open Price</source>
        <translation>سعر الفتح</translation>
    </message>
    <message>
        <source>S/L</source>
        <translation>و/خ</translation>
    </message>
    <message>
        <source>T/P</source>
        <translation>ج/ر</translation>
    </message>
    <message>
        <source>current price</source>
        <translation>السعر الحالي</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>المبادلة</translation>
    </message>
    <message>
        <source>profit</source>
        <translation>الربح</translation>
    </message>
    <message>
        <source>open time</source>
        <translation>وقت الفتح</translation>
    </message>
    <message>
        <source>s/l</source>
        <translation>و/خ</translation>
    </message>
    <message>
        <source>t/p</source>
        <translation>ج/ر</translation>
    </message>
    <message>
        <source>price (open)</source>
        <translation>السعر (فتح)</translation>
    </message>
    <message>
        <source>price</source>
        <translation>السعر</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>العمولة</translation>
    </message>
    <message>
        <source>close time</source>
        <translation>وقت الإغلاق</translation>
    </message>
    <message>
        <source>state</source>
        <translation>الحالة</translation>
    </message>
    <message>
        <source>order</source>
        <translation>الأمر</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>تعليق</translation>
    </message>
    <message>
        <source>Buy Volume</source>
        <translation>حجم الشراء</translation>
    </message>
    <message>
        <source>Buy Price Average</source>
        <translation>متوسط سعر الشراء</translation>
    </message>
    <message>
        <source>Sell Volume</source>
        <translation>حجم البيع</translation>
    </message>
    <message>
        <source>Sell Price Average</source>
        <translation>متوسط سعر البيع</translation>
    </message>
    <message>
        <source>Net Volume</source>
        <translation>صافي الحجم</translation>
    </message>
    <message>
        <source>Profit</source>
        <translation>الربح</translation>
    </message>
    <message>
        <source>%1 (line %2)</source>
        <translation>%1 (السطر %2)</translation>
    </message>
    <message>
        <source>ERROR: %1</source>
        <translation>خطأ: %1</translation>
    </message>
    <message>
        <source>Logins</source>
        <translation>الحسابات</translation>
    </message>
    <message>
        <source>Account Statement</source>
        <translation>كشف الحساب</translation>
    </message>
    <message>
        <source>The statement could not be saved as %1:
%2</source>
        <translation>تعذر حفظ كشف الحساب باسم %1:
%2</translation>
    </message>
    <message>
        <source>Select Font Size</source>
        <translation>اختر حجم الخط</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>حجم الخط:</translation>
    </message>
    <message>
        <source>Change %H</source>
        <translation>التغير %H</translation>
    </message>
    <message>
        <source>Change %L</source>
        <translation>التغير %L</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Authorization allows to get access to the trade account</source>
        <translation>يتيح التفويض الوصول إلى حساب التداول</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>رقم الحساب:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>كلمة المرور:</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>حفظ كلمة المرور</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>الخادم:</translation>
    </message>
    <message>
        <source>Trade Account Login</source>
        <translation>تسجيل الدخول إلى حساب التداول</translation>
    </message>
    <message>
        <source>No trade server is listed: the broker directory could not be read. It is asked again every few seconds; F5 asks at once.</source>
        <translation>لا يوجد خادم تداول مدرج: تعذرت قراءة دليل الوسطاء. يُطلب مجددًا كل بضع ثوانٍ؛ F5 يطلبه فورًا.</translation>
    </message>
    <message>
        <source>Enter the account number.</source>
        <translation>أدخل رقم الحساب.</translation>
    </message>
    <message>
        <source>Enter the password.</source>
        <translation>أدخل كلمة المرور.</translation>
    </message>
    <message>
        <source>The saved password is for another server: enter the password for this one.</source>
        <translation>كلمة المرور المحفوظة لخادم آخر: أدخل كلمة المرور لهذا الخادم.</translation>
    </message>
</context>
<context>
    <name>New_Order</name>
    <message>
        <source>New Order</source>
        <translation>أمر جديد</translation>
    </message>
    <message>
        <source>Client Name</source>
        <translation>اسم العميل</translation>
    </message>
    <message>
        <source>Server Name</source>
        <translation>اسم الخادم</translation>
    </message>
    <message>
        <source>Tick Chart: </source>
        <translation>مخطط التيك: </translation>
    </message>
    <message>
        <source>Instrument:</source>
        <translation>الأداة:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>النوع:</translation>
    </message>
    <message>
        <source>Instant Execution</source>
        <translation>تنفيذ فوري</translation>
    </message>
    <message>
        <source>Pending Order</source>
        <translation>أمر معلق</translation>
    </message>
    <message>
        <source>Order Type:</source>
        <translation>نوع الأمر:</translation>
    </message>
    <message>
        <source>Buy Limit</source>
        <translation>شراء محدد</translation>
    </message>
    <message>
        <source>Sell Limit</source>
        <translation>بيع محدد</translation>
    </message>
    <message>
        <source>Buy Stop</source>
        <translation>شراء إيقاف</translation>
    </message>
    <message>
        <source>Sell Stop</source>
        <translation>بيع إيقاف</translation>
    </message>
    <message>
        <source>Buy Stop Limit</source>
        <translation>شراء إيقاف محدد</translation>
    </message>
    <message>
        <source>Sell Stop Limit</source>
        <translation>بيع إيقاف محدد</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>الحجم:</translation>
    </message>
    <message>
        <source>Price:</source>
        <translation>السعر:</translation>
    </message>
    <message>
        <source>Stop Limit Price:</source>
        <translation>سعر الإيقاف المحدد:</translation>
    </message>
    <message>
        <source>Stop Loss:</source>
        <translation>وقف الخسارة:</translation>
    </message>
    <message>
        <source>Take Profit:</source>
        <translation>جني الربح:</translation>
    </message>
    <message>
        <source>Expiration:</source>
        <translation>الانتهاء:</translation>
    </message>
    <message>
        <source>GTC</source>
        <translation>حتى الإلغاء</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>اليوم</translation>
    </message>
    <message>
        <source>Specified</source>
        <translation>محدد</translation>
    </message>
    <message>
        <source>Expiration date:</source>
        <translation>تاريخ الانتهاء:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>تعليق:</translation>
    </message>
    <message>
        <source>Positions:</source>
        <translation>الصفقات:</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>بيع</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>شراء</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>إرسال</translation>
    </message>
    <message>
        <source>No opposite %1 position is open: position #%2 has nothing to be closed by.</source>
        <translation>لا يوجد مركز %1 معاكس مفتوح: لا يوجد ما يُغلق به المركز #%2.</translation>
    </message>
    <message>
        <source>Choose how the order expires.</source>
        <translation>اختر طريقة انتهاء الأمر.</translation>
    </message>
    <message>
        <source>The result of the request is unknown: check the trade table before sending it again.</source>
        <translation>نتيجة الطلب غير معروفة: راجع جدول التداول قبل إرساله مرة أخرى.</translation>
    </message>
    <message>
        <source>The connection to the trade server was lost before it answered.</source>
        <translation>انقطع الاتصال بخادم التداول قبل أن يرد.</translation>
    </message>
    <message>
        <source>The trade server did not answer within %1 seconds.</source>
        <translation>لم يرد خادم التداول خلال %1 ثانية.</translation>
    </message>
    <message>
        <source>Sell: %1</source>
        <translation>بيع: %1</translation>
    </message>
    <message>
        <source>Buy: %1</source>
        <translation>شراء: %1</translation>
    </message>
    <message>
        <source>Modify Order #%1</source>
        <translation>تعديل الأمر #%1</translation>
    </message>
    <message>
        <source>Delete Order #%1</source>
        <translation>حذف الأمر #%1</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>أمر</translation>
    </message>
    <message>
        <source>Order #%1 is no longer pending.</source>
        <translation>الأمر #%1 لم يعد معلقًا.</translation>
    </message>
    <message>
        <source>Modify Position #%1</source>
        <translation>تعديل المركز #%1</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>مركز</translation>
    </message>
    <message>
        <source>Close Position #%1</source>
        <translation>إغلاق المركز #%1</translation>
    </message>
    <message>
        <source>Close Position By Hedge #%1</source>
        <translation>إغلاق المركز #%1 بمركز معاكس</translation>
    </message>
    <message>
        <source>Close By Hedge</source>
        <translation>إغلاق بمركز معاكس</translation>
    </message>
    <message>
        <source>Position #%1 is no longer open.</source>
        <translation>المركز #%1 لم يعد مفتوحًا.</translation>
    </message>
    <message>
        <source>The trade server does not offer changing an open position&apos;s stop loss or take profit.</source>
        <translation>لا يتيح خادم التداول تغيير وقف الخسارة أو جني الربح لمركز مفتوح.</translation>
    </message>
    <message>
        <source>Choose a symbol first.</source>
        <translation>اختر رمزًا أولاً.</translation>
    </message>
    <message>
        <source>No price available for %1.</source>
        <translation>لا يتوفر سعر لـ %1.</translation>
    </message>
    <message>
        <source>The expiration must lie at least one minute ahead.</source>
        <translation>يجب أن يكون انتهاء الصلاحية بعد دقيقة واحدة على الأقل.</translation>
    </message>
    <message>
        <source>Please wait while request sending...</source>
        <translation>يرجى الانتظار أثناء إرسال الطلب...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
</context>
<context>
    <name>OneClickTradingButtons</name>
    <message>
        <source>SELL</source>
        <translation>بيع</translation>
    </message>
    <message>
        <source>BUY</source>
        <translation>شراء</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>تحذير</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>عمليات التداول مقيدة في وضع القراءة فقط.</translation>
    </message>
</context>
<context>
    <name>OpenDemoDlg</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Create a Demo Account&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;إنشاء حساب تجريبي&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation>الاسم الأول:</translation>
    </message>
    <message>
        <source>LastName:</source>
        <translation>اسم العائلة:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>البريد الإلكتروني:</translation>
    </message>
    <message>
        <source>Phone Number:</source>
        <translation>رقم الهاتف:</translation>
    </message>
    <message>
        <source>Leverage:</source>
        <translation>الرافعة المالية:</translation>
    </message>
    <message>
        <source>Deposit:</source>
        <translation>الإيداع:</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Accept&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;موافقة&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Copy To Clipboard</source>
        <translation>نسخ إلى الحافظة</translation>
    </message>
    <message>
        <source>Proceed to Login</source>
        <translation>متابعة تسجيل الدخول</translation>
    </message>
    <message>
        <source>Please waitting while processing...</source>
        <translation>يرجى الانتظار أثناء المعالجة...</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>تسجيل</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>رقم الحساب:</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>كلمة المرور الرئيسية:</translation>
    </message>
    <message>
        <source>Read-Only Password:</source>
        <translation>كلمة مرور القراءة فقط:</translation>
    </message>
    <message>
        <source>ServerName:</source>
        <translation>اسم الخادم:</translation>
    </message>
    <message>
        <source>I accept Terms &amp; Conditions for Opening This Demo Account</source>
        <translation>أوافق على الشروط والأحكام الخاصة بفتح هذا الحساب التجريبي</translation>
    </message>
    <message>
        <source>Can not create demo account!</source>
        <translation>تعذّر إنشاء الحساب التجريبي!</translation>
    </message>
    <message>
        <source>Demo Account</source>
        <translation>حساب تجريبي</translation>
    </message>
    <message>
        <source>Open Demo Account</source>
        <translation>فتح حساب تجريبي</translation>
    </message>
    <message>
        <source>Server is not available</source>
        <translation>الخادم غير متاح</translation>
    </message>
    <message>
        <source>Deposit is not available</source>
        <translation>مبلغ الإيداع غير متاح</translation>
    </message>
    <message>
        <source>Leverage is not available</source>
        <translation>الرافعة المالية غير متاحة</translation>
    </message>
    <message>
        <source>Please check accept button</source>
        <translation>يرجى تحديد خانة الموافقة</translation>
    </message>
    <message>
        <source>Please input first name correctly</source>
        <translation>يرجى إدخال الاسم الأول بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input last name correctly</source>
        <translation>يرجى إدخال اسم العائلة بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input email correctly</source>
        <translation>يرجى إدخال البريد الإلكتروني بشكل صحيح</translation>
    </message>
    <message>
        <source>Please input phone number correctly</source>
        <translation>يرجى إدخال رقم الهاتف بشكل صحيح</translation>
    </message>
</context>
<context>
    <name>SymbolChartWidget</name>
    <message>
        <source>en_US</source>
        <extracomment>The locale whose month names the chart&apos;s time axis uses (e.g. tr_TR).</extracomment>
        <translation>ar_EG</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>رسم تصحيح فيبوناتشي</translation>
    </message>
    <message>
        <source>Now click on the lowest Candle.</source>
        <translation>انقر الآن على أدنى شمعة.</translation>
    </message>
    <message>
        <source>Timeframes</source>
        <translation>الأطر الزمنية</translation>
    </message>
    <message>
        <source>One Click Trading</source>
        <translation>التداول بنقرة واحدة</translation>
    </message>
    <message>
        <source>Indicators</source>
        <translation>المؤشرات</translation>
    </message>
    <message>
        <source>Object list</source>
        <translation>قائمة الكائنات</translation>
    </message>
    <message>
        <source>Change Colors</source>
        <translation>تغيير الألوان</translation>
    </message>
    <message>
        <source>%1
Value: %2</source>
        <translation>%1
القيمة: %2</translation>
    </message>
    <message>
        <source>Bears Power</source>
        <translation>قوة الدببة</translation>
    </message>
    <message>
        <source>Bulls Power</source>
        <translation>قوة الثيران</translation>
    </message>
    <message>
        <source>Money Flow Index</source>
        <translation>مؤشر تدفق الأموال</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>مؤشر القوة النسبية (RSI)</translation>
    </message>
    <message>
        <source>Commodity Channel Index</source>
        <translation>مؤشر قناة السلع</translation>
    </message>
    <message>
        <source>Momentum</source>
        <translation>الزخم</translation>
    </message>
    <message>
        <source>Standard Deviation</source>
        <translation>الانحراف المعياري</translation>
    </message>
    <message>
        <source>Force Index</source>
        <translation>مؤشر القوة</translation>
    </message>
    <message>
        <source>Williams %R</source>
        <translation>ويليامز %R</translation>
    </message>
    <message>
        <source>DeMarker</source>
        <translation>مؤشر ديمارك</translation>
    </message>
    <message>
        <source>Average True Range</source>
        <translation>متوسط المدى الحقيقي</translation>
    </message>
    <message>
        <source>On Balance Volume</source>
        <translation>حجم التوازن</translation>
    </message>
    <message>
        <source>Accumulation/Distribution</source>
        <translation>التجميع/التوزيع</translation>
    </message>
    <message>
        <source>ADX</source>
        <translation>مؤشر ADX</translation>
    </message>
    <message>
        <source>Bollinger</source>
        <translation>بولينجر</translation>
    </message>
    <message>
        <source>Moving Average</source>
        <translation>المتوسط المتحرك</translation>
    </message>
    <message>
        <source>Parabolic SAR</source>
        <translation>البارابوليك سار</translation>
    </message>
    <message>
        <source>Envelope Upper</source>
        <translation>الغلاف العلوي</translation>
    </message>
    <message>
        <source>Envelope Lower</source>
        <translation>الغلاف السفلي</translation>
    </message>
    <message>
        <source>Alligator Jaws</source>
        <translation>فكوك التمساح</translation>
    </message>
    <message>
        <source>Alligator Teeth</source>
        <translation>أسنان التمساح</translation>
    </message>
    <message>
        <source>Alligator Lips</source>
        <translation>شفاه التمساح</translation>
    </message>
    <message>
        <source>RVI Line 1</source>
        <translation>خط RVI 1</translation>
    </message>
    <message>
        <source>RVI Line 2</source>
        <translation>خط RVI 2</translation>
    </message>
    <message>
        <source>ADX +DI</source>
        <translation>ADX +DI</translation>
    </message>
    <message>
        <source>ADX -DI</source>
        <translation>ADX -DI</translation>
    </message>
    <message>
        <source>MACD</source>
        <translation>الماكد (MACD)</translation>
    </message>
    <message>
        <source>MACD Signal</source>
        <translation>إشارة MACD</translation>
    </message>
    <message>
        <source>Bollinger Middle</source>
        <translation>بولينجر الأوسط</translation>
    </message>
    <message>
        <source>Bollinger Upper</source>
        <translation>بولينجر العلوي</translation>
    </message>
    <message>
        <source>Adx</source>
        <translation>مؤشر متوسط الاتجاه (ADX)</translation>
    </message>
    <message>
        <source>Envelopes</source>
        <translation>الأغلفة</translation>
    </message>
    <message>
        <source>Alligator</source>
        <translation>التمساح</translation>
    </message>
    <message>
        <source>Williams&apos; Percent Range</source>
        <translation>نطاق ويليامز المئوي</translation>
    </message>
    <message>
        <source>Relative Vigor Index</source>
        <translation>مؤشر الحيوية النسبية</translation>
    </message>
    <message>
        <source>Chart: %1 Time Frame: %2</source>
        <translation>الرسم البياني: %1 الإطار الزمني: %2</translation>
    </message>
    <message>
        <source>Horizontal Line %1</source>
        <translation>خط أفقي %1</translation>
    </message>
    <message>
        <source>Vertical Line %1</source>
        <translation>خط عمودي %1</translation>
    </message>
    <message>
        <source>Trend Line %1</source>
        <translation>خط اتجاه %1</translation>
    </message>
    <message>
        <source>Fibonacci %1 (%2%)</source>
        <translation>فيبوناتشي %1 (%2%)</translation>
    </message>
    <message>
        <source>Fibonacci Label %1 (%2%)</source>
        <translation>تسمية فيبوناتشي %1 (%2%)</translation>
    </message>
    <message>
        <source>M1</source>
        <comment>timeframe: 1 minute</comment>
        <translation>M1</translation>
    </message>
    <message>
        <source>M5</source>
        <comment>timeframe: 5 minutes</comment>
        <translation>M5</translation>
    </message>
    <message>
        <source>M15</source>
        <comment>timeframe: 15 minutes</comment>
        <translation>M15</translation>
    </message>
    <message>
        <source>M30</source>
        <comment>timeframe: 30 minutes</comment>
        <translation>M30</translation>
    </message>
    <message>
        <source>H1</source>
        <comment>timeframe: 1 hour</comment>
        <translation>H1</translation>
    </message>
    <message>
        <source>H4</source>
        <comment>timeframe: 4 hours</comment>
        <translation>H4</translation>
    </message>
    <message>
        <source>D1</source>
        <comment>timeframe: 1 day</comment>
        <translation>D1</translation>
    </message>
    <message>
        <source>W1</source>
        <comment>timeframe: 1 week</comment>
        <translation>W1</translation>
    </message>
    <message>
        <source>MN</source>
        <comment>timeframe: 1 month</comment>
        <translation>MN</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>لون الخلفية</translation>
    </message>
    <message>
        <source>Select Background Color</source>
        <translation>اختر لون الخلفية</translation>
    </message>
    <message>
        <source>Trend Line Color</source>
        <translation>لون خط الاتجاه</translation>
    </message>
    <message>
        <source>Select Line Color</source>
        <translation>اختر لون الخط</translation>
    </message>
    <message>
        <source>Bull Candle Color</source>
        <translation>لون الشمعة الصاعدة</translation>
    </message>
    <message>
        <source>Select Candle Color</source>
        <translation>اختر لون الشمعة</translation>
    </message>
    <message>
        <source>Bull Outline Color</source>
        <translation>لون حدود الشمعة الصاعدة</translation>
    </message>
    <message>
        <source>Select Candle Pen Color</source>
        <translation>اختر لون حدود الشمعة</translation>
    </message>
    <message>
        <source>Bear Candle Color</source>
        <translation>لون الشمعة الهابطة</translation>
    </message>
    <message>
        <source>Bear Outline Color</source>
        <translation>لون حدود الشمعة الهابطة</translation>
    </message>
    <message>
        <source>Grid Color</source>
        <translation>لون الشبكة</translation>
    </message>
    <message>
        <source>Select Grid Color</source>
        <translation>اختر لون الشبكة</translation>
    </message>
    <message>
        <source>Axis Color</source>
        <translation>لون المحور</translation>
    </message>
    <message>
        <source>Select Axis Color</source>
        <translation>اختر لون المحور</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>شراء</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>بيع</translation>
    </message>
    <message>
        <source>Buy Limit</source>
        <translation>شراء محدد</translation>
    </message>
    <message>
        <source>Sell Limit</source>
        <translation>بيع محدد</translation>
    </message>
    <message>
        <source>Buy Stop</source>
        <translation>شراء إيقاف</translation>
    </message>
    <message>
        <source>Sell Stop</source>
        <translation>بيع إيقاف</translation>
    </message>
    <message>
        <source>Buy Limit Stop</source>
        <translation>شراء إيقاف محدد</translation>
    </message>
    <message>
        <source>Sell Limit Stop</source>
        <translation>بيع إيقاف محدد</translation>
    </message>
</context>
<context>
    <name>ShowSymbolDialog</name>
    <message>
        <source>Show/Hide Symbols</source>
        <translation>إظهار/إخفاء الرموز</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>الرموز</translation>
    </message>
</context>
<context>
    <name>ScriptEditorDialog</name>
    <message>
        <source>Unsaved Changes</source>
        <translation>تغييرات غير محفوظة</translation>
    </message>
    <message>
        <source>The script has unsaved changes. Save them first?</source>
        <translation>في البرنامج النصي تغييرات غير محفوظة. هل تريد حفظها أولاً؟</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>جاهز</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Python Script Editor</source>
        <translation>محرر نصوص بايثون</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>حفظ باسم</translation>
    </message>
    <message>
        <source>Clear Output</source>
        <translation>مسح المخرجات</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>استئناف</translation>
    </message>
    <message>
        <source>Running %1...</source>
        <translation>جارٍ تشغيل %1...</translation>
    </message>
    <message>
        <source>Python runtime setup issue</source>
        <translation>مشكلة في إعداد بيئة بايثون</translation>
    </message>
    <message>
        <source>Expected bundled runtime at: %1/python</source>
        <translation>بيئة التشغيل المتوقعة في: %1/python</translation>
    </message>
    <message>
        <source>Check files: %1, %2, %3</source>
        <translation>تحقق من الملفات: %1، %2، %3</translation>
    </message>
    <message>
        <source>%1 should contain: %2, ., import site</source>
        <translation>يجب أن يحتوي %1 على: %2، .، import site</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>انتهى</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>متوقف مؤقتًا</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>قيد التشغيل...</translation>
    </message>
    <message>
        <source>Resuming...</source>
        <translation>جارٍ الاستئناف...</translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation>جارٍ الإيقاف المؤقت...</translation>
    </message>
    <message>
        <source>Open Python Script</source>
        <translation>فتح نص بايثون</translation>
    </message>
    <message>
        <source>Open Failed</source>
        <translation>فشل الفتح</translation>
    </message>
    <message>
        <source>Could not read %1</source>
        <translation>تعذرت قراءة %1</translation>
    </message>
    <message>
        <source>Loaded %1</source>
        <translation>تم تحميل %1</translation>
    </message>
    <message>
        <source>Save Python Script</source>
        <translation>حفظ نص بايثون</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>فشل الحفظ</translation>
    </message>
    <message>
        <source>Could not write to %1</source>
        <translation>تعذرت الكتابة إلى %1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>تم الحفظ في %1</translation>
    </message>
    <message>
        <source>Unsaved Changes</source>
        <translation>تغييرات غير محفوظة</translation>
    </message>
    <message>
        <source>The script has unsaved changes. Save them first?</source>
        <translation>يحتوي البرنامج النصي على تغييرات غير محفوظة. هل تريد حفظها أولاً؟</translation>
    </message>
    <message>
        <source>Python Files (*.py);;All Files (*.*)</source>
        <translation>ملفات Python (*.py);;كل الملفات (*.*)</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source> The server says: %1</source>
        <translation> رد الخادم: %1</translation>
    </message>
    <message>
        <source>Indicator query</source>
        <translation>استعلام المؤشر</translation>
    </message>
    <message>
        <source>Trade replication</source>
        <translation>النسخ المتماثل للصفقات</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>أكبر من %1 بايت</translation>
    </message>
    <message>
        <source>cut short</source>
        <translation>مبتور</translation>
    </message>
    <message>
        <source>a negative colours count</source>
        <translation>عدد ألوان سالب</translation>
    </message>
    <message>
        <source>more than %1 colours</source>
        <translation>أكثر من %1 لون</translation>
    </message>
    <message>
        <source>a negative objects count</source>
        <translation>عدد كائنات سالب</translation>
    </message>
    <message>
        <source>more than %1 objects</source>
        <translation>أكثر من %1 كائن</translation>
    </message>
    <message>
        <source>a negative levels count</source>
        <translation>عدد مستويات سالب</translation>
    </message>
    <message>
        <source>more than %1 levels</source>
        <translation>أكثر من %1 مستوى</translation>
    </message>
    <message>
        <source>an object price that is not a number</source>
        <translation>سعر كائن ليس رقمًا</translation>
    </message>
    <message>
        <source>an object name longer than %1 characters</source>
        <translation>اسم كائن أطول من %1 حرف</translation>
    </message>
    <message>
        <source>an object id outside 1..%1</source>
        <translation>معرّف كائن خارج النطاق 1..%1</translation>
    </message>
    <message>
        <source>a level that is not a number</source>
        <translation>مستوى ليس رقمًا</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a numeric loopback address (use 127.0.0.1, ::1 or localhost)</source>
        <translation>&quot;%1&quot; ليس عنوان استرجاع رقميًا (استخدم 127.0.0.1 أو ::1 أو localhost)</translation>
    </message>
    <message>
        <source>No address to listen on</source>
        <translation>لا يوجد عنوان للاستماع عليه</translation>
    </message>
    <message>
        <source>Refused to listen on %1: the replication stream has no authentication and is served on loopback addresses only (127.0.0.1, ::1)</source>
        <translation>رُفض الاستماع على %1: تدفق النسخ المتماثل بلا مصادقة ولا يُقدَّم إلا على عناوين الاسترجاع (127.0.0.1، ::1)</translation>
    </message>
    <message>
        <source>%1 %2 %3 %4</source>
        <translation>%1 %3 %2 %4</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>الاثنين</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>الثلاثاء</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>الأربعاء</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>الخميس</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>الجمعة</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>السبت</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>الأحد</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>يناير</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>فبراير</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>مارس</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>أبريل</translation>
    </message>
    <message>
        <source>May</source>
        <translation>مايو</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>يونيو</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>يوليو</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>أغسطس</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>سبتمبر</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>أكتوبر</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>نوفمبر</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>ديسمبر</translation>
    </message>
    <message>
        <source>Script stopped by user</source>
        <translation>أوقف المستخدم النص</translation>
    </message>
    <message>
        <source>No secret store is available</source>
        <translation>لا يتوفر مخزن للبيانات السرية</translation>
    </message>
    <message>
        <source>The secret store did not answer</source>
        <translation>لم يستجب مخزن البيانات السرية</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>عمليات التداول مقيدة في وضع القراءة فقط.</translation>
    </message>
    <message>
        <source>Not connected to a trade server.</source>
        <translation>غير متصل بخادم التداول.</translation>
    </message>
    <message>
        <source>The file %1 is larger than %2 bytes; it was not read and is left as it is.</source>
        <translation>الملف %1 أكبر من %2 بايت؛ لم تتم قراءته وتُرك كما هو.</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>تالفة</translation>
    </message>
    <message>
        <source>too large to read</source>
        <translation>أكبر من أن تُقرأ</translation>
    </message>
    <message>
        <source>The account list %1 cannot be read; it was left unchanged.</source>
        <translation>تعذرت قراءة قائمة الحسابات %1؛ تُركت دون تغيير.</translation>
    </message>
    <message>
        <source>The account list %1 is %2 and could not be kept aside; it was left unchanged.</source>
        <translation>قائمة الحسابات %1 %2 وتعذر الاحتفاظ بها جانبًا؛ تُركت دون تغيير.</translation>
    </message>
    <message>
        <source>The account list was %1; it was kept as %2 and a new list was started.</source>
        <translation>كانت قائمة الحسابات %1؛ احتُفظ بها باسم %2 وبدأت قائمة جديدة.</translation>
    </message>
    <message>
        <source>The main password of account %1 on %2 could not be saved: %3</source>
        <translation>تعذر حفظ كلمة المرور الرئيسية للحساب %1 على %2: %3</translation>
    </message>
    <message>
        <source>The read-only password of account %1 on %2 could not be saved: %3</source>
        <translation>تعذر حفظ كلمة مرور القراءة فقط للحساب %1 على %2: %3</translation>
    </message>
    <message>
        <source>Saved passwords stay in the account list until a secret store is available.</source>
        <translation>تبقى كلمات المرور المحفوظة في قائمة الحسابات حتى يتوفر مخزن للبيانات السرية.</translation>
    </message>
    <message>
        <source>Saved passwords stay in their login files until a secret store is available.</source>
        <translation>تبقى كلمات المرور المحفوظة في ملفات تسجيل الدخول الخاصة بها حتى يتوفر مخزن للبيانات السرية.</translation>
    </message>
    <message>
        <source>time out of range</source>
        <translation>الوقت خارج النطاق</translation>
    </message>
    <message>
        <source>time not after the bar before</source>
        <translation>الوقت ليس بعد الشمعة السابقة</translation>
    </message>
    <message>
        <source>a price that is not a positive number</source>
        <translation>سعر ليس رقمًا موجبًا</translation>
    </message>
    <message>
        <source>high below low</source>
        <translation>القيمة العليا أقل من الدنيا</translation>
    </message>
    <message>
        <source>History file %1: %2 bad bars left out (%3).</source>
        <translation>ملف السجل التاريخي %1: استُبعدت %2 شمعة تالفة (%3).</translation>
    </message>
    <message>
        <source>not asked for</source>
        <translation>لم يُطلب</translation>
    </message>
    <message>
        <source>not a listed symbol</source>
        <translation>ليس رمزًا مدرجًا</translation>
    </message>
    <message>
        <source>Ignored chart history for %1, period %2: %3</source>
        <translation>تم تجاهل السجل التاريخي للرسم البياني لـ %1، الفترة %2: %3</translation>
    </message>
    <message>
        <source>Chart history for %1, period %2: %3 bad bars left out (%4).</source>
        <translation>السجل التاريخي للرسم البياني لـ %1، الفترة %2: استُبعدت %3 شمعة تالفة (%4).</translation>
    </message>
    <message>
        <source>The chart settings file %1 is damaged (%2; %3 unusable entries skipped) and could not be kept aside; it was left unchanged.</source>
        <translation>ملف إعدادات الرسم البياني %1 تالف (%2؛ تم تخطي %3 من الإدخالات غير الصالحة) وتعذر الاحتفاظ به جانبًا؛ تُرك دون تغيير.</translation>
    </message>
    <message>
        <source>The chart settings file %1 is damaged (%2; %3 unusable entries skipped); it was kept as %4 and what was read whole stays.</source>
        <translation>ملف إعدادات الرسم البياني %1 تالف (%2؛ تم تخطي %3 من الإدخالات غير الصالحة)؛ احتُفظ به باسم %4 ويبقى ما قُرئ سليمًا.</translation>
    </message>
    <message>
        <source>The drawn-object counter of %1 (&quot;%2&quot;) is outside 0..%3; it was reset.</source>
        <translation>عداد الكائنات المرسومة لـ %1 (&quot;%2&quot;) خارج النطاق 0..%3؛ تمت إعادة تعيينه.</translation>
    </message>
    <message>
        <source> (%1 more since the last report)</source>
        <translation> (%1 أخرى منذ آخر تقرير)</translation>
    </message>
    <message>
        <source>Ignored a price of %1: %2</source>
        <translation>تم تجاهل سعر لـ %1: %2</translation>
    </message>
    <message>
        <source>no usable symbol</source>
        <translation>لا يوجد رمز صالح</translation>
    </message>
    <message>
        <source>bid or ask is not a price</source>
        <translation>سعر العرض أو الطلب ليس سعرًا صالحًا</translation>
    </message>
    <message>
        <source>high or low is not a price</source>
        <translation>القيمة العليا أو الدنيا ليست سعرًا صالحًا</translation>
    </message>
    <message>
        <source>negative volume</source>
        <translation>حجم سالب</translation>
    </message>
    <message>
        <source>%1 Log out from %2</source>
        <translation>سجّل %1 الخروج من %2</translation>
    </message>
    <message>
        <source>%1 try to connect to %2</source>
        <translation>يحاول %1 الاتصال بـ %2</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>تم الاتصال بـ %1</translation>
    </message>
    <message>
        <source>Disconnected from %1: the connection ended without a close code</source>
        <translation>انقطع الاتصال بـ %1: انتهى الاتصال دون رمز إغلاق</translation>
    </message>
    <message>
        <source>Disconnected from %1: closed by the terminal with code %2</source>
        <translation>انقطع الاتصال بـ %1: أغلقته المنصة بالرمز %2</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server closed the connection with code %2</source>
        <translation>انقطع الاتصال بـ %1: أغلق الخادم الاتصال بالرمز %2</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server closed the connection with code %2 (%3)</source>
        <translation>انقطع الاتصال بـ %1: أغلق الخادم الاتصال بالرمز %2 (%3)</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server did not answer a ping within %2 ms</source>
        <translation>انقطع الاتصال بـ %1: لم يرد الخادم على طلب ping خلال %2 مللي ثانية</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply that is not valid UTF-8; the reply was dropped</source>
        <translation>انقطع الاتصال بـ %1: أرسل الخادم ردًا ليس بترميز UTF-8 صالح؛ تم إسقاط الرد</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply larger than the limit of %2 bytes; the reply was dropped</source>
        <translation>انقطع الاتصال بـ %1: أرسل الخادم ردًا أكبر من الحد البالغ %2 بايت؛ تم إسقاط الرد</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply larger than the limit of %2 bytes (at least %3 bytes of it had arrived); the reply was dropped</source>
        <translation>انقطع الاتصال بـ %1: أرسل الخادم ردًا أكبر من الحد البالغ %2 بايت (وصل منه %3 بايت على الأقل)؛ تم إسقاط الرد</translation>
    </message>
    <message>
        <source>Network closed forcibly</source>
        <translation>أُغلق اتصال الشبكة قسرًا</translation>
    </message>
    <message>
        <source>Network not found</source>
        <translation>لم يتم العثور على الشبكة</translation>
    </message>
    <message>
        <source>Retry to connect to %1</source>
        <translation>إعادة محاولة الاتصال بـ %1</translation>
    </message>
    <message>
        <source>(not a number)</source>
        <translation>(ليس رقمًا)</translation>
    </message>
    <message>
        <source>%1 login to %2 refused: the reply names the account %3</source>
        <translation>رُفض تسجيل دخول %1 إلى %2: يذكر الرد الحساب %3</translation>
    </message>
    <message>
        <source>%1 login to %2 successfully </source>
        <translation>تم تسجيل دخول %1 إلى %2 بنجاح</translation>
    </message>
    <message>
        <source>%1 login failed to %2</source>
        <translation>فشل تسجيل دخول %1 إلى %2</translation>
    </message>
    <message>
        <source>%1 ignored a login reply from %2 that answers no login request</source>
        <translation>تجاهل %1 رد تسجيل دخول من %2 لا يجيب عن أي طلب تسجيل دخول</translation>
    </message>
    <message>
        <source>Ignored a malformed price reply (%1)</source>
        <translation>تم تجاهل رد أسعار مشوّه (%1)</translation>
    </message>
    <message>
        <source>(One Click trading) Sell Order: Symbol: %1, Volume: %2</source>
        <translation>(التداول بنقرة واحدة) أمر بيع: الرمز: %1، الحجم: %2</translation>
    </message>
    <message>
        <source>(One Click trading) Buy Order: Symbol: %1, Volume: %2</source>
        <translation>(التداول بنقرة واحدة) أمر شراء: الرمز: %1، الحجم: %2</translation>
    </message>
    <message>
        <source>Trade response without a status ignored: %1</source>
        <translation>تم تجاهل رد تداول بلا حالة: %1</translation>
    </message>
    <message>
        <source>Trade failed: Not enough money to execute this trade.</source>
        <translation>فشلت الصفقة: لا يوجد رصيد كافٍ لتنفيذ هذه الصفقة.</translation>
    </message>
    <message>
        <source>Trade failed: Market is closed for %1.</source>
        <translation>فشلت الصفقة: السوق مغلق للرمز %1.</translation>
    </message>
    <message>
        <source>Trade failed: Price has changed for %1. Please try again.</source>
        <translation>فشلت الصفقة: تغير السعر للرمز %1. يرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Trade failed: No price available for %1.</source>
        <translation>فشلت الصفقة: لا يتوفر سعر للرمز %1.</translation>
    </message>
    <message>
        <source>Trade failed: Invalid order type for %1. Please check your order parameters.</source>
        <translation>فشلت الصفقة: نوع أمر غير صالح للرمز %1. يرجى التحقق من معطيات الأمر.</translation>
    </message>
    <message>
        <source>Trade failed: %1</source>
        <translation>فشلت الصفقة: %1</translation>
    </message>
    <message>
        <source>Trade failed: %1 - %2</source>
        <translation>فشلت الصفقة: %1 - %2</translation>
    </message>
    <message>
        <source>Trade failed: The trade server refused the request (status %1).</source>
        <translation>فشلت الصفقة: رفض خادم التداول الطلب (الحالة %1).</translation>
    </message>
    <message>
        <source>The file %1 is too large to read and could not be kept aside; it was left unchanged.</source>
        <translation>الملف %1 أكبر من أن يُقرأ وتعذر الاحتفاظ به جانبًا؛ تُرك دون تغيير.</translation>
    </message>
    <message>
        <source>The file %1 was too large to read; it was kept as %2.</source>
        <translation>كان الملف %1 أكبر من أن يُقرأ؛ احتُفظ به باسم %2.</translation>
    </message>
    <message>
        <source>it has no checksum</source>
        <translation>ليس له مجموع تحقق</translation>
    </message>
    <message>
        <source>it does not match its checksum</source>
        <translation>لا يطابق مجموع التحقق الخاص به</translation>
    </message>
    <message>
        <source>%1 %2: %3 saved drawn objects were left out as damaged (an id outside 1..%4 or a price that is not a number).</source>
        <translation>%1 %2: تم استبعاد %3 من الكائنات المرسومة المحفوظة لأنها تالفة (معرّف خارج النطاق 1..%4 أو سعر ليس رقمًا).</translation>
    </message>
    <message>
        <source>the script run ended</source>
        <translation>انتهى تشغيل النص</translation>
    </message>
    <message>
        <source>the script was stopped</source>
        <translation>تم إيقاف النص</translation>
    </message>
    <message>
        <source>already listening on %1:%2; stop it before starting on %3:%4</source>
        <translation>يستمع بالفعل على %1:%2؛ أوقفه قبل البدء على %3:%4</translation>
    </message>
    <message>
        <source> (%1 more refused since the last report)</source>
        <translation> (%1 أخرى مرفوضة منذ آخر تقرير)</translation>
    </message>
    <message>
        <source>%1 more script request(s) refused, not reported one by one</source>
        <translation>رُفض %1 من طلبات النص الأخرى، ولم يُبلَّغ عنها واحدًا واحدًا</translation>
    </message>
    <message>
        <source>%1 waiting script request(s) dropped: %2</source>
        <translation>تم إسقاط %1 من طلبات النص المنتظرة: %2</translation>
    </message>
    <message>
        <source>%1: the terminal did not answer within %2 ms or the script was stopped</source>
        <translation>%1: لم تستجب المنصة خلال %2 مللي ثانية أو تم إيقاف النص</translation>
    </message>
    <message>
        <source>Trade response: %1</source>
        <translation>رد التداول: %1</translation>
    </message>
    <message>
        <source>Request dropped: too many &quot;%1&quot; requests are already waiting</source>
        <translation>تم إسقاط الطلب: هناك بالفعل طلبات &quot;%1&quot; كثيرة جدًا قيد الانتظار</translation>
    </message>
    <message>
        <source>Request refused: %1</source>
        <translation>تم رفض الطلب: %1</translation>
    </message>
    <message>
        <source>Order refused: volume and prices must be finite numbers</source>
        <translation>تم رفض الأمر: يجب أن يكون الحجم والأسعار أرقامًا منتهية</translation>
    </message>
    <message>
        <source>Order refused: volume %1 lots is out of range</source>
        <translation>تم رفض الأمر: الحجم %1 لوت خارج النطاق</translation>
    </message>
    <message>
        <source>the terminal is closing</source>
        <translation>المنصة قيد الإغلاق</translation>
    </message>
    <message>
        <source>Trade replication client refused: %1 clients already connected</source>
        <translation>تم رفض عميل النسخ المتماثل للصفقات: %1 عميل متصلون بالفعل</translation>
    </message>
    <message>
        <source>Trade replication client %1:%2 disconnected: it closed its sending side, which ends the stream (keep it open while reading)</source>
        <translation>انقطع اتصال عميل النسخ المتماثل للصفقات %1:%2: أغلق جانب الإرسال لديه، وهذا ينهي التدفق (أبقه مفتوحًا أثناء القراءة)</translation>
    </message>
    <message>
        <source>Trade replication client %1:%2 disconnected: %3</source>
        <translation>انقطع اتصال عميل النسخ المتماثل للصفقات %1:%2: %3</translation>
    </message>
    <message>
        <source>Trade replication client dropped: it stopped reading with %1 bytes unsent</source>
        <translation>تم إسقاط عميل النسخ المتماثل للصفقات: توقف عن القراءة مع بقاء %1 بايت غير مرسلة</translation>
    </message>
    <message>
        <source>Sell Order: Symbol: %1, Volume: %2</source>
        <translation>أمر بيع: الرمز: %1، الحجم: %2</translation>
    </message>
    <message>
        <source>Buy Order: Symbol: %1, Volume: %2</source>
        <translation>أمر شراء: الرمز: %1، الحجم: %2</translation>
    </message>
    <message>
        <source>Pending/Modify Order Request: Symbol: %1</source>
        <translation>طلب أمر معلق/تعديل: الرمز: %1</translation>
    </message>
    <message>
        <source>(One Click trading) Attempted to process BUY request in read-only mode (Investor login).</source>
        <translation>(التداول بنقرة واحدة) محاولة تنفيذ طلب شراء في وضع القراءة فقط (تسجيل دخول المستثمر).</translation>
    </message>
    <message>
        <source>(One Click trading) Attempted to process SELL request in read-only mode (Investor login).</source>
        <translation>(التداول بنقرة واحدة) محاولة تنفيذ طلب بيع في وضع القراءة فقط (تسجيل دخول المستثمر).</translation>
    </message>
    <message>
        <source>The saved window state of account %1 on %2 was skipped: %3</source>
        <translation>تم تخطي حالة النافذة المحفوظة للحساب %1 على %2: %3</translation>
    </message>
    <message>
        <source>%1 saved chart windows of account %2 on %3 were not reopened: %4 for symbols not in the symbol list, %5 beyond the limit of %6 windows.</source>
        <translation>لم يُعَد فتح %1 من نوافذ الرسوم البيانية المحفوظة للحساب %2 على %3: %4 لرموز ليست في قائمة الرموز، و%5 تتجاوز الحد البالغ %6 نافذة.</translation>
    </message>
    <message>
        <source>%1 saved chart windows of account %2 on %3 were left out: their period is not one the terminal has.</source>
        <translation>استُبعدت %1 من نوافذ الرسوم البيانية المحفوظة للحساب %2 على %3: فتراتها ليست من الفترات التي تتيحها المنصة.</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>بدأ التشغيل</translation>
    </message>
    <message>
        <source>Trade replication server failed to start: %1</source>
        <translation>تعذر بدء خادم النسخ المتماثل للصفقات: %1</translation>
    </message>
    <message>
        <source>Trade replication server listening on %1:%2</source>
        <translation>خادم النسخ المتماثل للصفقات يستمع على %1:%2</translation>
    </message>
    <message>
        <source>Trade replication server stopped</source>
        <translation>تم إيقاف خادم النسخ المتماثل للصفقات</translation>
    </message>
    <message>
        <source>Requested period: Custom date from %1 to %2</source>
        <translation>الفترة المطلوبة: تاريخ مخصص من %1 إلى %2</translation>
    </message>
    <message>
        <source>HTML report not saved as %1: %2</source>
        <translation>لم يُحفظ تقرير HTML باسم %1: %2</translation>
    </message>
    <message>
        <source>Requested HTML report saved as: %1</source>
        <translation>تم حفظ تقرير HTML المطلوب باسم: %1</translation>
    </message>
    <message>
        <source>Cannot read %1; showing every symbol</source>
        <translation>تعذرت قراءة %1؛ يتم عرض جميع الرموز</translation>
    </message>
    <message>
        <source>Cannot write the symbol list of the account in %1</source>
        <translation>تعذرت كتابة قائمة رموز الحساب في %1</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>تعذرت كتابة %1</translation>
    </message>
    <message>
        <source>The running script did not stop in time; left running at exit</source>
        <translation>لم يتوقف النص الجاري في الوقت المحدد؛ تُرك قيد التشغيل عند الخروج</translation>
    </message>
    <message>
        <source>Threads a script started may still run; they are left at exit</source>
        <translation>قد تظل الخيوط التي بدأها نص قيد التشغيل؛ تُركت عند الخروج</translation>
    </message>
    <message>
        <source>Script executor not available</source>
        <translation>منفذ النصوص غير متاح</translation>
    </message>
    <message>
        <source>Executing script %1</source>
        <translation>تنفيذ النص %1</translation>
    </message>
    <message>
        <source>Suspension detection enabled</source>
        <translation>تم تفعيل اكتشاف تعليق النظام</translation>
    </message>
    <message>
        <source>Suspension detection disabled</source>
        <translation>تم تعطيل اكتشاف تعليق النظام</translation>
    </message>
    <message>
        <source>Account disabled by the server</source>
        <translation>تم تعطيل الحساب من قِبل الخادم</translation>
    </message>
    <message>
        <source>Number of open trades: %1</source>
        <translation>عدد الصفقات المفتوحة: %1</translation>
    </message>
</context>
<context>
    <name>JournalWidget</name>
    <message>
        <source>Time</source>
        <translation>الوقت</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>المصدر</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>الرسالة</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>المنصة</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>الشبكة</translation>
    </message>
    <message>
        <source>Trade Info</source>
        <translation>معلومات التداول</translation>
    </message>
    <message>
        <source>History Request</source>
        <translation>طلب السجل</translation>
    </message>
    <message>
        <source>Order Request</source>
        <translation>طلب أمر</translation>
    </message>
    <message>
        <source>Report Request</source>
        <translation>طلب تقرير</translation>
    </message>
    <message>
        <source>Replication</source>
        <translation>النسخ المتماثل</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>البرنامج النصي</translation>
    </message>
    <message>
        <source>ScriptError</source>
        <translation>خطأ البرنامج النصي</translation>
    </message>
    <message>
        <source>Buy Order</source>
        <translation>أمر شراء</translation>
    </message>
    <message>
        <source>Sell Order</source>
        <translation>أمر بيع</translation>
    </message>
    <message>
        <source>Buy Order Attempt</source>
        <translation>محاولة أمر شراء</translation>
    </message>
    <message>
        <source>Sell Order Attempt</source>
        <translation>محاولة أمر بيع</translation>
    </message>
</context>
<context>
    <name>TradeResponse</name>
    <message>
        <source>The server says: %1</source>
        <translation>رد الخادم: %1</translation>
    </message>
    <message>
        <source>Not enough money to execute this trade.</source>
        <translation>لا يوجد رصيد كافٍ لتنفيذ هذه الصفقة.</translation>
    </message>
    <message>
        <source>Market is closed for %1.</source>
        <translation>السوق مغلق للرمز %1.</translation>
    </message>
    <message>
        <source>Price has changed for %1. Please try again.</source>
        <translation>تغير السعر للرمز %1. يرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>No price available for %1.</source>
        <translation>لا يتوفر سعر للرمز %1.</translation>
    </message>
    <message>
        <source>Invalid order type for %1. Please check your order parameters.</source>
        <translation>نوع أمر غير صالح للرمز %1. يرجى التحقق من معطيات الأمر.</translation>
    </message>
    <message>
        <source>The trade server refused the request (status %1).</source>
        <translation>رفض خادم التداول الطلب (الحالة %1).</translation>
    </message>
    <message>
        <source>Request completed.</source>
        <translation>اكتمل الطلب.</translation>
    </message>
</context>
<context>
    <name>VolumeLimits</name>
    <message>
        <source>Enter a volume above 0.</source>
        <translation>أدخل حجمًا أكبر من 0.</translation>
    </message>
    <message>
        <source>Volume %1 is below the minimum of %2 lots.</source>
        <translation>الحجم %1 أقل من الحد الأدنى البالغ %2 لوت.</translation>
    </message>
    <message>
        <source>Volume %1 is above the maximum of %2 lots.</source>
        <translation>الحجم %1 أعلى من الحد الأقصى البالغ %2 لوت.</translation>
    </message>
    <message>
        <source>Volume %1 is not a multiple of the volume step of %2 lots.</source>
        <translation>الحجم %1 ليس من مضاعفات خطوة الحجم البالغة %2 لوت.</translation>
    </message>
</context>
<context>
    <name>TableWords</name>
    <message>
        <source>buy</source>
        <translation>شراء</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>بيع</translation>
    </message>
    <message>
        <source>buy limit</source>
        <translation>شراء حدي</translation>
    </message>
    <message>
        <source>sell limit</source>
        <translation>بيع حدي</translation>
    </message>
    <message>
        <source>buy stop</source>
        <translation>شراء إيقاف</translation>
    </message>
    <message>
        <source>sell stop</source>
        <translation>بيع إيقاف</translation>
    </message>
    <message>
        <source>buy limit stop</source>
        <translation>شراء إيقاف حدي</translation>
    </message>
    <message>
        <source>sell limit stop</source>
        <translation>بيع إيقاف حدي</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>رصيد</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>ائتمان</translation>
    </message>
    <message>
        <source>charge</source>
        <translation>رسوم</translation>
    </message>
    <message>
        <source>started</source>
        <translation>بدأ</translation>
    </message>
    <message>
        <source>placed</source>
        <translation>موضوع</translation>
    </message>
    <message>
        <source>canceled</source>
        <translation>ملغى</translation>
    </message>
    <message>
        <source>partial</source>
        <translation>جزئي</translation>
    </message>
    <message>
        <source>filled</source>
        <translation>منفذ</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>مرفوض</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>منتهي الصلاحية</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>معلق</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>الإجمالي</translation>
    </message>
</context>
<context>
    <name>HistoryTotals</name>
    <message>
        <source>Proft: </source>
        <translation>الربح: </translation>
    </message>
    <message>
        <source>, Credit: </source>
        <translation>، الائتمان: </translation>
    </message>
    <message>
        <source>, Deposit: </source>
        <translation>، الإيداع: </translation>
    </message>
    <message>
        <source>, Withdraw: </source>
        <translation>، السحب: </translation>
    </message>
    <message>
        <source>, Commission: </source>
        <translation>، العمولة: </translation>
    </message>
    <message>
        <source>, Swap: </source>
        <translation>، المبادلة: </translation>
    </message>
    <message>
        <source>, Balance: </source>
        <translation>، الرصيد: </translation>
    </message>
    <message>
        <source>Filled: %1, Canceled: %2, Total: %3</source>
        <translation>المنفذة: %1، الملغاة: %2، الإجمالي: %3</translation>
    </message>
</context>
<context>
    <name>AccountSummary</name>
    <message>
        <source>Balance</source>
        <translation>الرصيد</translation>
    </message>
    <message>
        <source>Net profit</source>
        <translation>صافي الربح</translation>
    </message>
    <message>
        <source>Equity</source>
        <translation>حقوق الملكية</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>الائتمان</translation>
    </message>
    <message>
        <source>Used margin</source>
        <translation>الهامش المستخدم</translation>
    </message>
    <message>
        <source>Free margin</source>
        <translation>الهامش الحر</translation>
    </message>
    <message>
        <source>(soft margin call)</source>
        <translation>(تنبيه طلب الهامش)</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>disconnected</source>
        <translation>غير متصل</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>جارٍ الاتصال...</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>متصل</translation>
    </message>
    <message>
        <source>reconnecting...</source>
        <translation>جارٍ إعادة الاتصال...</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>جارٍ قطع الاتصال...</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>فشل تسجيل الدخول</translation>
    </message>
    <message>
        <source>Login Failed - Invalid Parameters</source>
        <translation>فشل تسجيل الدخول - بيانات غير صالحة</translation>
    </message>
    <message>
        <source>Connection Failed</source>
        <translation>فشل الاتصال</translation>
    </message>
    <message>
        <source>Login Timeout</source>
        <translation>انتهت مهلة تسجيل الدخول</translation>
    </message>
    <message>
        <source>Login Failed - Server Not Found</source>
        <translation>فشل تسجيل الدخول - الخادم غير موجود</translation>
    </message>
    <message>
        <source>Login Failed - Account Not Found</source>
        <translation>فشل تسجيل الدخول - الحساب غير موجود</translation>
    </message>
    <message>
        <source>Login Failed - No Password</source>
        <translation>فشل تسجيل الدخول - لا توجد كلمة مرور</translation>
    </message>
    <message>
        <source>Login Failed - No Server Address</source>
        <translation>فشل تسجيل الدخول - لا يوجد عنوان خادم</translation>
    </message>
    <message>
        <source>Server Suspended</source>
        <translation>الخادم معلق</translation>
    </message>
</context>
<context>
    <name>ConnectionStatusBar</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 مللي ثانية</translation>
    </message>
</context>
<context>
    <name>SymbolSpecificationDialog</name>
    <message>
        <source>Sunday:</source>
        <translation>الأحد:</translation>
    </message>
    <message>
        <source>Monday:</source>
        <translation>الاثنين:</translation>
    </message>
    <message>
        <source>Tuesday:</source>
        <translation>الثلاثاء:</translation>
    </message>
    <message>
        <source>Wednesday:</source>
        <translation>الأربعاء:</translation>
    </message>
    <message>
        <source>Thursday:</source>
        <translation>الخميس:</translation>
    </message>
    <message>
        <source>Friday:</source>
        <translation>الجمعة:</translation>
    </message>
    <message>
        <source>Saturday:</source>
        <translation>السبت:</translation>
    </message>
    <message>
        <source>Swap Details</source>
        <translation>تفاصيل المبادلة</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>النوع:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>الأيام:</translation>
    </message>
    <message>
        <source>Long:</source>
        <translation>شراء:</translation>
    </message>
    <message>
        <source>Short:</source>
        <translation>بيع:</translation>
    </message>
    <message>
        <source>Swap Rates</source>
        <translation>معدلات المبادلة</translation>
    </message>
    <message>
        <source>Quotes Session</source>
        <translation>جلسة الأسعار</translation>
    </message>
    <message>
        <source>Trade Session</source>
        <translation>جلسة التداول</translation>
    </message>
    <message>
        <source>Instrument Specifications</source>
        <translation>مواصفات الأداة</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>الرمز:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>الوصف:</translation>
    </message>
    <message>
        <source>Digits:</source>
        <translation>الخانات العشرية:</translation>
    </message>
    <message>
        <source>Contract Size:</source>
        <translation>حجم العقد:</translation>
    </message>
    <message>
        <source>Min Volume:</source>
        <translation>أدنى حجم:</translation>
    </message>
    <message>
        <source>Max Volume:</source>
        <translation>أقصى حجم:</translation>
    </message>
    <message>
        <source>Step Volume:</source>
        <translation>خطوة الحجم:</translation>
    </message>
    <message>
        <source>Instrument Specifications - %1</source>
        <translation>مواصفات الأداة - %1</translation>
    </message>
    <message>
        <source>Symbol: %1</source>
        <translation>الرمز: %1</translation>
    </message>
</context>
</TS>
