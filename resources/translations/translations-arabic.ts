<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Velmarix</source>
        <translation>Velmarix</translation>
    </message>
    <message>
        <source>&lt;img src=":/icon/orvanta.ico" width="40" height="40"&gt;</source>
        <translation>&lt;img src=":/icon/orvanta.ico" width="40" height="40"&gt;</translation>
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
</context>
<context>
    <name>ClientLanguage</name>
    <message>
        <source>English</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>التركية</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>اللغات</translation>
    </message>
</context>
<context>
    <name>Client_Terminal</name>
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
</TS>
