<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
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
        <translation>Sürüm</translation>
    </message>
    <message>
        <source>Last Updated:</source>
        <translation>Son Güncelleme:</translation>
    </message>
    <message>
        <source>&lt;p&gt;Quillon is only a (Fintech) software technology, We do not offer Financial Brokerage.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Quillon yalnızca bir (Fintech) yazılım teknolojisidir; finansal aracılık hizmeti sunmuyoruz.&lt;/p&gt;</translation>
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
    <name>Client_Terminal</name>
    <message>
        <source>Client_Terminal</source>
        <translation>İstemci Terminali</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Dosya</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Araçlar</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Pencere</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Görünüm</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Yardım</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Araç Kutusu</translation>
    </message>
    <message>
        <source>Trade</source>
        <translation>İşlem</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Geçmiş</translation>
    </message>
    <message>
        <source>Net Trade</source>
        <translation>Net İşlem</translation>
    </message>
    <message>
        <source>Markets</source>
        <translation>Piyasalar</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>Semboller</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Hesaplar</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Sunucu</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Hesap No</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Araç Çubuğu</translation>
    </message>
    <message>
        <source>toolBar_2</source>
        <translation>Araç Çubuğu 2</translation>
    </message>
    <message>
        <source>toolBar_3</source>
        <translation>Araç Çubuğu 3</translation>
    </message>
    <message>
        <source>Connect to Trade server</source>
        <translation>İşlem sunucusuna bağlan</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Çıkış</translation>
    </message>
    <message>
        <source>Vertical Line</source>
        <translation>Dikey Çizgi</translation>
    </message>
    <message>
        <source>Fibonacci Retracement</source>
        <translation>Fibonacci Düzeltmesi</translation>
    </message>
    <message>
        <source>Horizontal Line</source>
        <translation>Yatay Çizgi</translation>
    </message>
    <message>
        <source>Trendline</source>
        <translation>Trend Çizgisi</translation>
    </message>
    <message>
        <source>Bar Chart</source>
        <translation>Çubuk Grafik</translation>
    </message>
    <message>
        <source>Alt+1</source>
        <translation>Alt+1</translation>
    </message>
    <message>
        <source>Candlesticks</source>
        <translation>Mum Grafik</translation>
    </message>
    <message>
        <source>Alt+2</source>
        <translation>Alt+2</translation>
    </message>
    <message>
        <source>New Order</source>
        <translation>Yeni Emir</translation>
    </message>
    <message>
        <source>Place New Order</source>
        <translation>Yeni Emir Ver</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Tile Windows</source>
        <translation>Pencereleri Döşe</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Basamakla</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>İmleç</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>Artı İmleç</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>1 Minute chart</source>
        <translation>1 dakikalık grafik</translation>
    </message>
    <message>
        <source>M5</source>
        <translation>M5</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 Dakika</translation>
    </message>
    <message>
        <source>M15</source>
        <translation>M15</translation>
    </message>
    <message>
        <source>15 minutes chart</source>
        <translation>15 dakikalık grafik</translation>
    </message>
    <message>
        <source>M30</source>
        <translation>M30</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 Dakika</translation>
    </message>
    <message>
        <source>H1</source>
        <translation>H1</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1 Saat</translation>
    </message>
    <message>
        <source>H4</source>
        <translation>H4</translation>
    </message>
    <message>
        <source>4 Hours</source>
        <translation>4 Saat</translation>
    </message>
    <message>
        <source>D1</source>
        <translation>D1</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>W1</source>
        <translation>W1</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Haftalık</translation>
    </message>
    <message>
        <source>MN</source>
        <translation>MN</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Aylık</translation>
    </message>
    <message>
        <source>ZOOMIN</source>
        <translation>YAKINLAŞ</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Yakınlaştır</translation>
    </message>
    <message>
        <source>ZOOMOUT</source>
        <translation>UZAKLAŞ</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Uzaklaştır</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Bağlantıyı Kes</translation>
    </message>
    <message>
        <source>Open Demo</source>
        <translation>Demo Hesap Aç</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Şifre Değiştir</translation>
    </message>
    <message>
        <source>Charts</source>
        <translation>Grafikler</translation>
    </message>
    <message>
        <source>Copy Trading</source>
        <translation>Kopya İşlem</translation>
    </message>
    <message>
        <source>Client Terminal</source>
        <translation>İstemci Terminali</translation>
    </message>
    <message>
        <source>Refresh Broker List</source>
        <translation>Aracı Kurum Listesini Yenile</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Toggle Suspension Detection</source>
        <translation>Askıya Alma Algılamasını Aç/Kapat</translation>
    </message>
    <message>
        <source>Python Script Editor</source>
        <translation>Python Betik Düzenleyicisi</translation>
    </message>
    <message>
        <source>Server Suspended</source>
        <translation>Sunucu Askıya Alındı</translation>
    </message>
    <message>
        <source>Server Unavailable. Please contact your broker.</source>
        <translation>Sunucu kullanılamıyor. Lütfen aracı kurumunuzla iletişime geçin.</translation>
    </message>
    <message>
        <source>Show Chart</source>
        <translation>Grafiği Göster</translation>
    </message>
    <message>
        <source>Change Color</source>
        <translation>Rengi Değiştir</translation>
    </message>
    <message>
        <source>Change Font Size</source>
        <translation>Yazı Boyutunu Değiştir</translation>
    </message>
    <message>
        <source>Add/Hide Symbol</source>
        <translation>Sembol Ekle/Gizle</translation>
    </message>
    <message>
        <source>Symbol Specification</source>
        <translation>Sembol Özellikleri</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Sütunlar</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Hata</translation>
    </message>
    <message>
        <source>Failed to translate.</source>
        <translation>Çeviri yüklenemedi.</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Authorization allows to get access to the trade account</source>
        <translation>Yetkilendirme, işlem hesabına erişim sağlar</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Hesap No:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Şifre:</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Şifreyi Kaydet</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Sunucu:</translation>
    </message>
    <message>
        <source>Trade Account Login</source>
        <translation>İşlem Hesabına Giriş</translation>
    </message>
</context>
<context>
    <name>ShowSymbolDialog</name>
    <message>
        <source>Show/Hide Symbols</source>
        <translation>Sembolleri Göster/Gizle</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>Semboller</translation>
    </message>
</context>
</TS>
