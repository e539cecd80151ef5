<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>AboutDialog</name>
    <message>
        <source>en_US</source>
        <extracomment>The locale whose month names the build date uses (e.g. tr_TR).</extracomment>
        <translation>tr_TR</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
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
    <message>
        <source>End-user license agreement</source>
        <translation>Son kullanıcı lisans sözleşmesi</translation>
    </message>
</context>
<context>
    <name>ChangePasswordDlg</name>
    <message>
        <source>Change Password</source>
        <translation>Şifre Değiştir</translation>
    </message>
    <message>
        <source>Main Password</source>
        <translation>Ana Şifre</translation>
    </message>
    <message>
        <source>Read-Only Password</source>
        <translation>Salt Okunur Şifre</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>Ana Şifre:</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>Yeni Şifre:</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>Şifreyi Onayla:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Main password is not correct!</source>
        <translation>Ana şifre doğru değil!</translation>
    </message>
    <message>
        <source>New password does not match!</source>
        <translation>Yeni şifreler eşleşmiyor!</translation>
    </message>
    <message>
        <source>New password can not be empty!</source>
        <translation>Yeni şifre boş olamaz!</translation>
    </message>
    <message>
        <source>Error occured!</source>
        <translation>Bir hata oluştu!</translation>
    </message>
    <message>
        <source>Password changed successfully!</source>
        <translation>Şifre başarıyla değiştirildi!</translation>
    </message>
</context>
<context>
    <name>ChartWindowManager</name>
    <message>
        <source>Net Volume: %1</source>
        <translation>Net Hacim: %1</translation>
    </message>
</context>
<context>
    <name>ClientLanguage</name>
    <message>
        <source>Languages</source>
        <translation>Diller</translation>
    </message>
</context>
<context>
    <name>ChartObjectListDialog</name>
    <message>
        <source>Object List</source>
        <translation>Nesne Listesi</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Tümünü sil</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>Client_Terminal</name>
    <message>
        <source>%1 (line %2)</source>
        <translation>%1 (satır %2)</translation>
    </message>
    <message>
        <source>ERROR: %1</source>
        <translation>HATA: %1</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>Fibonacci Düzeltmesi Çiz</translation>
    </message>
    <message>
        <source>Click on the highest Candle in chart first.</source>
        <translation>Önce grafikteki en yüksek muma tıklayın.</translation>
    </message>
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
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>Hesabı Sil</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this account?</source>
        <translation>Bu hesabı silmek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>Salt okunur modda alım satım işlemleri kısıtlanmıştır.</translation>
    </message>
    <message>
        <source>Not connected to a trade server.</source>
        <translation>Bir işlem sunucusuna bağlı değil.</translation>
    </message>
    <message>
        <source>Trade failed: %1</source>
        <translation>İşlem başarısız: %1</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>Giriş Başarısız</translation>
    </message>
    <message>
        <source>Connecting to trade server failed. Please check your credentials and try again.</source>
        <translation>İşlem sunucusuna bağlanılamadı. Lütfen giriş bilgilerinizi kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>Change Table Color</source>
        <translation>Tablo Rengini Değiştir</translation>
    </message>
    <message>
        <source>Change color for:</source>
        <translation>Renk değişikliği:</translation>
    </message>
    <message>
        <source>one color</source>
        <translation>tek renk</translation>
    </message>
    <message>
        <source>custom design</source>
        <translation>özel tasarım</translation>
    </message>
    <message>
        <source>Select Table Color</source>
        <translation>Tablo Rengini Seçin</translation>
    </message>
    <message>
        <source>Select Base Color</source>
        <translation>Ana Rengi Seçin</translation>
    </message>
    <message>
        <source>Select Alternate Color</source>
        <translation>Alternatif Rengi Seçin</translation>
    </message>
    <message>
        <source>Positions</source>
        <translation>Pozisyonlar</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>Emirler</translation>
    </message>
    <message>
        <source>Deals</source>
        <translation>Anlaşmalar</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Dönem</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Bugün</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Bu hafta</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Bu ay</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>Custom date</source>
        <translation>Özel tarih</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Rapor</translation>
    </message>
    <message>
        <source>HTML (Web Browser)</source>
        <translation>HTML (Web Tarayıcısı)</translation>
    </message>
    <message>
        <source>Select Custom Date Range</source>
        <translation>Özel Tarih Aralığı Seçin</translation>
    </message>
    <message>
        <source>Enter the start and the end date:</source>
        <translation>Başlangıç ve bitiş tarihini girin:</translation>
    </message>
    <message>
        <source>Input Error</source>
        <translation>Giriş Hatası</translation>
    </message>
    <message>
        <source>Please use the format: YYYY-MM-DD to YYYY-MM-DD.</source>
        <translation>Lütfen şu biçimi kullanın: YYYY-MM-DD to YYYY-MM-DD.</translation>
    </message>
    <message>
        <source>Invalid Date Format</source>
        <translation>Geçersiz Tarih Biçimi</translation>
    </message>
    <message>
        <source>Please enter valid dates in the format YYYY-MM-DD.</source>
        <translation>Lütfen YYYY-MM-DD biçiminde geçerli tarihler girin.</translation>
    </message>
    <message>
        <source>Invalid Dates</source>
        <translation>Geçersiz Tarihler</translation>
    </message>
    <message>
        <source>The start date must be before or equal to the end date.</source>
        <translation>Başlangıç tarihi bitiş tarihinden sonra olamaz.</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Dosyayı Kaydet</translation>
    </message>
    <message>
        <source>HTML Files(*.html)</source>
        <translation>HTML Dosyaları (*.html)</translation>
    </message>
    <message>
        <source>Close Position</source>
        <translation>Pozisyonu Kapat</translation>
    </message>
    <message>
        <source>Close By Hedge</source>
        <translation>Karşıt Pozisyonla Kapat</translation>
    </message>
    <message>
        <source>Close All Position</source>
        <translation>Tüm Pozisyonları Kapat</translation>
    </message>
    <message>
        <source>Close All Profit Position</source>
        <translation>Kârdaki Tüm Pozisyonları Kapat</translation>
    </message>
    <message>
        <source>Close All Loss Position</source>
        <translation>Zarardaki Tüm Pozisyonları Kapat</translation>
    </message>
    <message>
        <source>Modify Position</source>
        <translation>Pozisyonu Değiştir</translation>
    </message>
    <message>
        <source>Delete Order</source>
        <translation>Emri Sil</translation>
    </message>
    <message>
        <source>Modify Order</source>
        <translation>Emri Değiştir</translation>
    </message>
    <message>
        <source>Auto Arrange</source>
        <translation>Otomatik Düzenle</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Durdur</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>Seçileni Kaldır</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Betikler</translation>
    </message>
    <message>
        <source>Resume Script</source>
        <translation>Betiğe Devam Et</translation>
    </message>
    <message>
        <source>Pause Script</source>
        <translation>Betiği Duraklat</translation>
    </message>
    <message>
        <source>Script is empty</source>
        <translation>Betik boş</translation>
    </message>
    <message>
        <source>Script executor not available</source>
        <translation>Betik çalıştırıcı kullanılamıyor</translation>
    </message>
    <message>
        <source>Executing script...</source>
        <translation>Betik çalıştırılıyor...</translation>
    </message>
    <message>
        <source>Script Running</source>
        <translation>Betik Çalışıyor</translation>
    </message>
    <message>
        <source>Stop the running script before removing it from the list.</source>
        <translation>Listeden kaldırmadan önce çalışan betiği durdurun.</translation>
    </message>
    <message>
        <source>Script stopped</source>
        <translation>Betik durduruldu</translation>
    </message>
    <message>
        <source>Python runtime setup issue. Open Script Editor log for fix steps.</source>
        <translation>Python çalışma ortamı kurulum sorunu. Çözüm adımları için Betik Düzenleyici günlüğünü açın.</translation>
    </message>
    <message>
        <source>Script error: %1</source>
        <translation>Betik hatası: %1</translation>
    </message>
    <message>
        <source>Script execution finished</source>
        <translation>Betik yürütmesi bitti</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>Search market</source>
        <translation>Piyasada ara</translation>
    </message>
    <message>
        <source>Default Colors</source>
        <translation>Varsayılan Renkler</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Takvim</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Aç</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Çalıştır</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Duraklat</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Sembol</translation>
    </message>
    <message>
        <source>Bid</source>
        <translation>Alış</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>Satış</translation>
    </message>
    <message>
        <source>Spread</source>
        <translation>Makas</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Yüksek</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Düşük</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zaman</translation>
    </message>
    <message>
        <source>%H</source>
        <translation>%Y</translation>
    </message>
    <message>
        <source>%L</source>
        <translation>%D</translation>
    </message>
    <message>
        <source>symbol</source>
        <translation>sembol</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>bilet</translation>
    </message>
    <message>
        <source>time</source>
        <translation>zaman</translation>
    </message>
    <message>
        <source>type</source>
        <translation>tür</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>hacim</translation>
    </message>
    <message>
        <source>open Price</source>
        <translation>açılış fiyatı</translation>
    </message>
    <message>
        <source>S/L</source>
        <translation>Z/D</translation>
    </message>
    <message>
        <source>T/P</source>
        <translation>K/A</translation>
    </message>
    <message>
        <source>current price</source>
        <translation>güncel fiyat</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>takas</translation>
    </message>
    <message>
        <source>profit</source>
        <translation>kâr</translation>
    </message>
    <message>
        <source>open time</source>
        <translation>açılış zamanı</translation>
    </message>
    <message>
        <source>s/l</source>
        <translation>z/d</translation>
    </message>
    <message>
        <source>t/p</source>
        <translation>k/a</translation>
    </message>
    <message>
        <source>price (open)</source>
        <translation>fiyat (açılış)</translation>
    </message>
    <message>
        <source>price</source>
        <translation>fiyat</translation>
    </message>
    <message>
        <source>commission</source>
        <translation>komisyon</translation>
    </message>
    <message>
        <source>close time</source>
        <translation>kapanış zamanı</translation>
    </message>
    <message>
        <source>state</source>
        <translation>durum</translation>
    </message>
    <message>
        <source>order</source>
        <translation>emir</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>yorum</translation>
    </message>
    <message>
        <source>Buy Volume</source>
        <translation>Alış Hacmi</translation>
    </message>
    <message>
        <source>Buy Price Average</source>
        <translation>Ortalama Alış Fiyatı</translation>
    </message>
    <message>
        <source>Sell Volume</source>
        <translation>Satış Hacmi</translation>
    </message>
    <message>
        <source>Sell Price Average</source>
        <translation>Ortalama Satış Fiyatı</translation>
    </message>
    <message>
        <source>Net Volume</source>
        <translation>Net Hacim</translation>
    </message>
    <message>
        <source>Profit</source>
        <translation>Kâr</translation>
    </message>
    <message>
        <source>%1 (line %2)</source>
        <translation>%1 (satır %2)</translation>
    </message>
    <message>
        <source>ERROR: %1</source>
        <translation>HATA: %1</translation>
    </message>
    <message>
        <source>Logins</source>
        <translation>Hesaplar</translation>
    </message>
    <message>
        <source>Account Statement</source>
        <translation>Hesap Özeti</translation>
    </message>
    <message>
        <source>The statement could not be saved as %1:
%2</source>
        <translation>Hesap özeti %1 olarak kaydedilemedi:
%2</translation>
    </message>
    <message>
        <source>Select Font Size</source>
        <translation>Yazı Boyutunu Seçin</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>Yazı Boyutu:</translation>
    </message>
    <message>
        <source>Change %H</source>
        <translation>Değişim %H</translation>
    </message>
    <message>
        <source>Change %L</source>
        <translation>Değişim %L</translation>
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
    <message>
        <source>No trade server is listed: the broker directory could not be read. It is asked again every few seconds; F5 asks at once.</source>
        <translation>Listelenen işlem sunucusu yok: aracı kurum dizini okunamadı. Birkaç saniyede bir yeniden sorulur; F5 hemen sorar.</translation>
    </message>
    <message>
        <source>Enter the account number.</source>
        <translation>Hesap numarasını girin.</translation>
    </message>
    <message>
        <source>Enter the password.</source>
        <translation>Şifreyi girin.</translation>
    </message>
    <message>
        <source>The saved password is for another server: enter the password for this one.</source>
        <translation>Kayıtlı şifre başka bir sunucu için: bu sunucunun şifresini girin.</translation>
    </message>
</context>
<context>
    <name>New_Order</name>
    <message>
        <source>New Order</source>
        <translation>Yeni Emir</translation>
    </message>
    <message>
        <source>Client Name</source>
        <translation>Müşteri Adı</translation>
    </message>
    <message>
        <source>Server Name</source>
        <translation>Sunucu Adı</translation>
    </message>
    <message>
        <source>Tick Chart: </source>
        <translation>Tik Grafiği: </translation>
    </message>
    <message>
        <source>Instrument:</source>
        <translation>Enstrüman:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tür:</translation>
    </message>
    <message>
        <source>Instant Execution</source>
        <translation>Anında İşlem</translation>
    </message>
    <message>
        <source>Pending Order</source>
        <translation>Bekleyen Emir</translation>
    </message>
    <message>
        <source>Order Type:</source>
        <translation>Emir Türü:</translation>
    </message>
    <message>
        <source>Buy Limit</source>
        <translation>Alış Limit</translation>
    </message>
    <message>
        <source>Sell Limit</source>
        <translation>Satış Limit</translation>
    </message>
    <message>
        <source>Buy Stop</source>
        <translation>Alış Stop</translation>
    </message>
    <message>
        <source>Sell Stop</source>
        <translation>Satış Stop</translation>
    </message>
    <message>
        <source>Buy Stop Limit</source>
        <translation>Alış Stop Limit</translation>
    </message>
    <message>
        <source>Sell Stop Limit</source>
        <translation>Satış Stop Limit</translation>
    </message>
    <message>
        <source>Volume:</source>
        <translation>Hacim:</translation>
    </message>
    <message>
        <source>Price:</source>
        <translation>Fiyat:</translation>
    </message>
    <message>
        <source>Stop Limit Price:</source>
        <translation>Stop Limit Fiyatı:</translation>
    </message>
    <message>
        <source>Stop Loss:</source>
        <translation>Zarar Durdur:</translation>
    </message>
    <message>
        <source>Take Profit:</source>
        <translation>Kâr Al:</translation>
    </message>
    <message>
        <source>Expiration:</source>
        <translation>Son Geçerlilik:</translation>
    </message>
    <message>
        <source>GTC</source>
        <translation>İptale Kadar</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Bugün</translation>
    </message>
    <message>
        <source>Specified</source>
        <translation>Belirtilen</translation>
    </message>
    <message>
        <source>Expiration date:</source>
        <translation>Son geçerlilik tarihi:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Yorum:</translation>
    </message>
    <message>
        <source>Positions:</source>
        <translation>Pozisyonlar:</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>Al</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Gönder</translation>
    </message>
    <message>
        <source>No opposite %1 position is open: position #%2 has nothing to be closed by.</source>
        <translation>Açık karşıt %1 pozisyonu yok: #%2 pozisyonu hiçbir pozisyonla kapatılamaz.</translation>
    </message>
    <message>
        <source>Choose how the order expires.</source>
        <translation>Emrin nasıl sona ereceğini seçin.</translation>
    </message>
    <message>
        <source>The result of the request is unknown: check the trade table before sending it again.</source>
        <translation>İsteğin sonucu bilinmiyor: yeniden göndermeden önce işlem tablosunu kontrol edin.</translation>
    </message>
    <message>
        <source>The connection to the trade server was lost before it answered.</source>
        <translation>İşlem sunucusu yanıt vermeden bağlantı koptu.</translation>
    </message>
    <message>
        <source>The trade server did not answer within %1 seconds.</source>
        <translation>İşlem sunucusu %1 saniye içinde yanıt vermedi.</translation>
    </message>
    <message>
        <source>Sell: %1</source>
        <translation>Sat: %1</translation>
    </message>
    <message>
        <source>Buy: %1</source>
        <translation>Al: %1</translation>
    </message>
    <message>
        <source>Modify Order #%1</source>
        <translation>#%1 Emrini Değiştir</translation>
    </message>
    <message>
        <source>Delete Order #%1</source>
        <translation>#%1 Emrini Sil</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Emir</translation>
    </message>
    <message>
        <source>Order #%1 is no longer pending.</source>
        <translation>#%1 emri artık beklemede değil.</translation>
    </message>
    <message>
        <source>Modify Position #%1</source>
        <translation>#%1 Pozisyonunu Değiştir</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Pozisyon</translation>
    </message>
    <message>
        <source>Close Position #%1</source>
        <translation>#%1 Pozisyonunu Kapat</translation>
    </message>
    <message>
        <source>Close Position By Hedge #%1</source>
        <translation>#%1 Pozisyonunu Karşıt Pozisyonla Kapat</translation>
    </message>
    <message>
        <source>Close By Hedge</source>
        <translation>Karşıt Pozisyonla Kapat</translation>
    </message>
    <message>
        <source>Position #%1 is no longer open.</source>
        <translation>#%1 pozisyonu artık açık değil.</translation>
    </message>
    <message>
        <source>The trade server does not offer changing an open position&apos;s stop loss or take profit.</source>
        <translation>İşlem sunucusu açık bir pozisyonun zarar durdur veya kâr al değerinin değiştirilmesini sunmuyor.</translation>
    </message>
    <message>
        <source>Choose a symbol first.</source>
        <translation>Önce bir sembol seçin.</translation>
    </message>
    <message>
        <source>No price available for %1.</source>
        <translation>%1 için fiyat yok.</translation>
    </message>
    <message>
        <source>The expiration must lie at least one minute ahead.</source>
        <translation>Son geçerlilik en az bir dakika ileride olmalıdır.</translation>
    </message>
    <message>
        <source>Please wait while request sending...</source>
        <translation>İstek gönderilirken lütfen bekleyin...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
</context>
<context>
    <name>OneClickTradingButtons</name>
    <message>
        <source>SELL</source>
        <translation>SAT</translation>
    </message>
    <message>
        <source>BUY</source>
        <translation>AL</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>Salt okunur modda alım satım işlemleri kısıtlanmıştır.</translation>
    </message>
</context>
<context>
    <name>OpenDemoDlg</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Create a Demo Account&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:11pt;&quot;&gt;Demo Hesap Oluştur&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation>Ad:</translation>
    </message>
    <message>
        <source>LastName:</source>
        <translation>Soyad:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-posta:</translation>
    </message>
    <message>
        <source>Phone Number:</source>
        <translation>Telefon Numarası:</translation>
    </message>
    <message>
        <source>Leverage:</source>
        <translation>Kaldıraç:</translation>
    </message>
    <message>
        <source>Deposit:</source>
        <translation>Yatırım Tutarı:</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Accept&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Kabul&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Copy To Clipboard</source>
        <translation>Panoya Kopyala</translation>
    </message>
    <message>
        <source>Proceed to Login</source>
        <translation>Girişe Devam Et</translation>
    </message>
    <message>
        <source>Please waitting while processing...</source>
        <translation>İşleminiz sürerken lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Kaydol</translation>
    </message>
    <message>
        <source>Login:</source>
        <translation>Hesap No:</translation>
    </message>
    <message>
        <source>Main Password:</source>
        <translation>Ana Şifre:</translation>
    </message>
    <message>
        <source>Read-Only Password:</source>
        <translation>Salt Okunur Şifre:</translation>
    </message>
    <message>
        <source>ServerName:</source>
        <translation>Sunucu Adı:</translation>
    </message>
    <message>
        <source>I accept Terms &amp; Conditions for Opening This Demo Account</source>
        <translation>Bu Demo Hesabın Açılmasına İlişkin Şartlar ve Koşulları kabul ediyorum</translation>
    </message>
    <message>
        <source>Can not create demo account!</source>
        <translation>Demo hesap oluşturulamadı!</translation>
    </message>
    <message>
        <source>Demo Account</source>
        <translation>Demo Hesap</translation>
    </message>
    <message>
        <source>Open Demo Account</source>
        <translation>Demo Hesap Aç</translation>
    </message>
    <message>
        <source>Server is not available</source>
        <translation>Sunucu mevcut değil</translation>
    </message>
    <message>
        <source>Deposit is not available</source>
        <translation>Yatırım tutarı mevcut değil</translation>
    </message>
    <message>
        <source>Leverage is not available</source>
        <translation>Kaldıraç mevcut değil</translation>
    </message>
    <message>
        <source>Please check accept button</source>
        <translation>Lütfen kabul kutusunu işaretleyin</translation>
    </message>
    <message>
        <source>Please input first name correctly</source>
        <translation>Lütfen adınızı doğru girin</translation>
    </message>
    <message>
        <source>Please input last name correctly</source>
        <translation>Lütfen soyadınızı doğru girin</translation>
    </message>
    <message>
        <source>Please input email correctly</source>
        <translation>Lütfen e-posta adresinizi doğru girin</translation>
    </message>
    <message>
        <source>Please input phone number correctly</source>
        <translation>Lütfen telefon numaranızı doğru girin</translation>
    </message>
</context>
<context>
    <name>SymbolChartWidget</name>
    <message>
        <source>en_US</source>
        <extracomment>The locale whose month names the chart&apos;s time axis uses (e.g. tr_TR).</extracomment>
        <translation>tr_TR</translation>
    </message>
    <message>
        <source>Draw Fibonacci Retracement</source>
        <translation>Fibonacci Düzeltmesi Çiz</translation>
    </message>
    <message>
        <source>Now click on the lowest Candle.</source>
        <translation>Şimdi en düşük muma tıklayın.</translation>
    </message>
    <message>
        <source>Timeframes</source>
        <translation>Zaman Dilimleri</translation>
    </message>
    <message>
        <source>One Click Trading</source>
        <translation>Tek Tıkla İşlem</translation>
    </message>
    <message>
        <source>Indicators</source>
        <translation>Göstergeler</translation>
    </message>
    <message>
        <source>Object list</source>
        <translation>Nesne listesi</translation>
    </message>
    <message>
        <source>Change Colors</source>
        <translation>Renkleri Değiştir</translation>
    </message>
    <message>
        <source>%1
Value: %2</source>
        <translation>%1
Değer: %2</translation>
    </message>
    <message>
        <source>Bears Power</source>
        <translation>Ayı Gücü</translation>
    </message>
    <message>
        <source>Bulls Power</source>
        <translation>Boğa Gücü</translation>
    </message>
    <message>
        <source>Money Flow Index</source>
        <translation>Para Akışı Endeksi</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI (Göreceli Güç Endeksi)</translation>
    </message>
    <message>
        <source>Commodity Channel Index</source>
        <translation>Emtia Kanal Endeksi</translation>
    </message>
    <message>
        <source>Momentum</source>
        <translation>Momentum Göstergesi</translation>
    </message>
    <message>
        <source>Standard Deviation</source>
        <translation>Standart Sapma</translation>
    </message>
    <message>
        <source>Force Index</source>
        <translation>Kuvvet Endeksi</translation>
    </message>
    <message>
        <source>Williams %R</source>
        <translation>Williams %R</translation>
    </message>
    <message>
        <source>DeMarker</source>
        <translation>DeMarker Göstergesi</translation>
    </message>
    <message>
        <source>Average True Range</source>
        <translation>Ortalama Gerçek Aralık</translation>
    </message>
    <message>
        <source>On Balance Volume</source>
        <translation>Denge Hacmi</translation>
    </message>
    <message>
        <source>Accumulation/Distribution</source>
        <translation>Birikim/Dağılım</translation>
    </message>
    <message>
        <source>ADX</source>
        <translation>ADX</translation>
    </message>
    <message>
        <source>Bollinger</source>
        <translation>Bollinger Bantları</translation>
    </message>
    <message>
        <source>Moving Average</source>
        <translation>Hareketli Ortalama</translation>
    </message>
    <message>
        <source>Parabolic SAR</source>
        <translation>Parabolik SAR</translation>
    </message>
    <message>
        <source>Envelope Upper</source>
        <translation>Zarf Üst</translation>
    </message>
    <message>
        <source>Envelope Lower</source>
        <translation>Zarf Alt</translation>
    </message>
    <message>
        <source>Alligator Jaws</source>
        <translation>Alligator Çenesi</translation>
    </message>
    <message>
        <source>Alligator Teeth</source>
        <translation>Alligator Dişleri</translation>
    </message>
    <message>
        <source>Alligator Lips</source>
        <translation>Alligator Dudakları</translation>
    </message>
    <message>
        <source>RVI Line 1</source>
        <translation>RVI Çizgi 1</translation>
    </message>
    <message>
        <source>RVI Line 2</source>
        <translation>RVI Çizgi 2</translation>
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
        <translation>MACD (Hareketli Ortalama Yakınsama/Iraksama)</translation>
    </message>
    <message>
        <source>MACD Signal</source>
        <translation>MACD Sinyali</translation>
    </message>
    <message>
        <source>Bollinger Middle</source>
        <translation>Bollinger Orta</translation>
    </message>
    <message>
        <source>Bollinger Upper</source>
        <translation>Bollinger Üst</translation>
    </message>
    <message>
        <source>Adx</source>
        <translation>ADX (Ortalama Yön Endeksi)</translation>
    </message>
    <message>
        <source>Envelopes</source>
        <translation>Zarflar</translation>
    </message>
    <message>
        <source>Alligator</source>
        <translation>Timsah (Alligator)</translation>
    </message>
    <message>
        <source>Williams&apos; Percent Range</source>
        <translation>Williams Yüzde Aralığı</translation>
    </message>
    <message>
        <source>Relative Vigor Index</source>
        <translation>Göreceli Canlılık Endeksi</translation>
    </message>
    <message>
        <source>Chart: %1 Time Frame: %2</source>
        <translation>Grafik: %1 Zaman Dilimi: %2</translation>
    </message>
    <message>
        <source>Horizontal Line %1</source>
        <translation>Yatay Çizgi %1</translation>
    </message>
    <message>
        <source>Vertical Line %1</source>
        <translation>Dikey Çizgi %1</translation>
    </message>
    <message>
        <source>Trend Line %1</source>
        <translation>Trend Çizgisi %1</translation>
    </message>
    <message>
        <source>Fibonacci %1 (%2%)</source>
        <translation>Fibonacci %1 (%%2)</translation>
    </message>
    <message>
        <source>Fibonacci Label %1 (%2%)</source>
        <translation>Fibonacci Etiketi %1 (%%2)</translation>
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
        <translation>Arka Plan Rengi</translation>
    </message>
    <message>
        <source>Select Background Color</source>
        <translation>Arka Plan Rengini Seçin</translation>
    </message>
    <message>
        <source>Trend Line Color</source>
        <translation>Trend Çizgisi Rengi</translation>
    </message>
    <message>
        <source>Select Line Color</source>
        <translation>Çizgi Rengini Seçin</translation>
    </message>
    <message>
        <source>Bull Candle Color</source>
        <translation>Yükseliş Mumu Rengi</translation>
    </message>
    <message>
        <source>Select Candle Color</source>
        <translation>Mum Rengini Seçin</translation>
    </message>
    <message>
        <source>Bull Outline Color</source>
        <translation>Yükseliş Mumu Kenar Rengi</translation>
    </message>
    <message>
        <source>Select Candle Pen Color</source>
        <translation>Mum Kenar Rengini Seçin</translation>
    </message>
    <message>
        <source>Bear Candle Color</source>
        <translation>Düşüş Mumu Rengi</translation>
    </message>
    <message>
        <source>Bear Outline Color</source>
        <translation>Düşüş Mumu Kenar Rengi</translation>
    </message>
    <message>
        <source>Grid Color</source>
        <translation>Izgara Rengi</translation>
    </message>
    <message>
        <source>Select Grid Color</source>
        <translation>Izgara Rengini Seçin</translation>
    </message>
    <message>
        <source>Axis Color</source>
        <translation>Eksen Rengi</translation>
    </message>
    <message>
        <source>Select Axis Color</source>
        <translation>Eksen Rengini Seçin</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>Alış</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>Satış</translation>
    </message>
    <message>
        <source>Buy Limit</source>
        <translation>Alış Limit</translation>
    </message>
    <message>
        <source>Sell Limit</source>
        <translation>Satış Limit</translation>
    </message>
    <message>
        <source>Buy Stop</source>
        <translation>Alış Stop</translation>
    </message>
    <message>
        <source>Sell Stop</source>
        <translation>Satış Stop</translation>
    </message>
    <message>
        <source>Buy Limit Stop</source>
        <translation>Alış Stop Limit</translation>
    </message>
    <message>
        <source>Sell Limit Stop</source>
        <translation>Satış Stop Limit</translation>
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
<context>
    <name>ScriptEditorDialog</name>
    <message>
        <source>Unsaved Changes</source>
        <translation>Kaydedilmemiş Değişiklikler</translation>
    </message>
    <message>
        <source>The script has unsaved changes. Save them first?</source>
        <translation>Betikte kaydedilmemiş değişiklikler var. Önce kaydedilsin mi?</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Hazır</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Çalıştır</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Duraklat</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Durdur</translation>
    </message>
    <message>
        <source>Python Script Editor</source>
        <translation>Python Betik Düzenleyici</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Aç</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Kaydet</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Farklı Kaydet</translation>
    </message>
    <message>
        <source>Clear Output</source>
        <translation>Çıktıyı Temizle</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Devam Et</translation>
    </message>
    <message>
        <source>Running %1...</source>
        <translation>%1 çalışıyor...</translation>
    </message>
    <message>
        <source>Python runtime setup issue</source>
        <translation>Python çalışma ortamı kurulum sorunu</translation>
    </message>
    <message>
        <source>Expected bundled runtime at: %1/python</source>
        <translation>Beklenen çalışma ortamı konumu: %1/python</translation>
    </message>
    <message>
        <source>Check files: %1, %2, %3</source>
        <translation>Dosyaları kontrol edin: %1, %2, %3</translation>
    </message>
    <message>
        <source>%1 should contain: %2, ., import site</source>
        <translation>%1 şunları içermeli: %2, ., import site</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Bitti</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Duraklatıldı</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>Çalışıyor...</translation>
    </message>
    <message>
        <source>Resuming...</source>
        <translation>Devam ediliyor...</translation>
    </message>
    <message>
        <source>Pausing...</source>
        <translation>Duraklatılıyor...</translation>
    </message>
    <message>
        <source>Open Python Script</source>
        <translation>Python Betiği Aç</translation>
    </message>
    <message>
        <source>Open Failed</source>
        <translation>Açma Başarısız</translation>
    </message>
    <message>
        <source>Could not read %1</source>
        <translation>%1 okunamadı</translation>
    </message>
    <message>
        <source>Loaded %1</source>
        <translation>%1 yüklendi</translation>
    </message>
    <message>
        <source>Save Python Script</source>
        <translation>Python Betiğini Kaydet</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Kaydetme Başarısız</translation>
    </message>
    <message>
        <source>Could not write to %1</source>
        <translation>%1 dosyasına yazılamadı</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>%1 konumuna kaydedildi</translation>
    </message>
    <message>
        <source>Unsaved Changes</source>
        <translation>Kaydedilmemiş Değişiklikler</translation>
    </message>
    <message>
        <source>The script has unsaved changes. Save them first?</source>
        <translation>Betikte kaydedilmemiş değişiklikler var. Önce kaydedilsin mi?</translation>
    </message>
    <message>
        <source>Python Files (*.py);;All Files (*.*)</source>
        <translation>Python Dosyaları (*.py);;Tüm Dosyalar (*.*)</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source> The server says: %1</source>
        <translation> Sunucunun yanıtı: %1</translation>
    </message>
    <message>
        <source>Indicator query</source>
        <translation>Gösterge sorgusu</translation>
    </message>
    <message>
        <source>Trade replication</source>
        <translation>İşlem çoğaltma</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>%1 bayttan büyük</translation>
    </message>
    <message>
        <source>cut short</source>
        <translation>yarıda kesilmiş</translation>
    </message>
    <message>
        <source>a negative colours count</source>
        <translation>negatif bir renk sayısı</translation>
    </message>
    <message>
        <source>more than %1 colours</source>
        <translation>%1 renkten fazla</translation>
    </message>
    <message>
        <source>a negative objects count</source>
        <translation>negatif bir nesne sayısı</translation>
    </message>
    <message>
        <source>more than %1 objects</source>
        <translation>%1 nesneden fazla</translation>
    </message>
    <message>
        <source>a negative levels count</source>
        <translation>negatif bir seviye sayısı</translation>
    </message>
    <message>
        <source>more than %1 levels</source>
        <translation>%1 seviyeden fazla</translation>
    </message>
    <message>
        <source>an object price that is not a number</source>
        <translation>sayı olmayan bir nesne fiyatı</translation>
    </message>
    <message>
        <source>an object name longer than %1 characters</source>
        <translation>%1 karakterden uzun bir nesne adı</translation>
    </message>
    <message>
        <source>an object id outside 1..%1</source>
        <translation>1..%1 dışında bir nesne kimliği</translation>
    </message>
    <message>
        <source>a level that is not a number</source>
        <translation>sayı olmayan bir seviye</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a numeric loopback address (use 127.0.0.1, ::1 or localhost)</source>
        <translation>&quot;%1&quot; sayısal bir geri döngü adresi değil (127.0.0.1, ::1 ya da localhost kullanın)</translation>
    </message>
    <message>
        <source>No address to listen on</source>
        <translation>Dinlenecek adres yok</translation>
    </message>
    <message>
        <source>Refused to listen on %1: the replication stream has no authentication and is served on loopback addresses only (127.0.0.1, ::1)</source>
        <translation>%1 adresini dinleme reddedildi: çoğaltma akışında kimlik doğrulama yoktur ve yalnızca geri döngü adreslerinde sunulur (127.0.0.1, ::1)</translation>
    </message>
    <message>
        <source>%1 %2 %3 %4</source>
        <translation>%3 %2 %4 %1</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Pzt</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Sal</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Çar</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Per</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Cum</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Cmt</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Paz</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Oca</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Şub</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mar</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Nis</translation>
    </message>
    <message>
        <source>May</source>
        <translation>May</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Haz</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Tem</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Ağu</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Eyl</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Eki</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Kas</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Ara</translation>
    </message>
    <message>
        <source>Script stopped by user</source>
        <translation>Betik kullanıcı tarafından durduruldu</translation>
    </message>
    <message>
        <source>No secret store is available</source>
        <translation>Kullanılabilir bir gizli bilgi deposu yok</translation>
    </message>
    <message>
        <source>The secret store did not answer</source>
        <translation>Gizli bilgi deposu yanıt vermedi</translation>
    </message>
    <message>
        <source>Trade operations restricted in Read Only Mode.</source>
        <translation>Salt okunur modda alım satım işlemleri kısıtlanmıştır.</translation>
    </message>
    <message>
        <source>Not connected to a trade server.</source>
        <translation>Bir işlem sunucusuna bağlı değil.</translation>
    </message>
    <message>
        <source>The file %1 is larger than %2 bytes; it was not read and is left as it is.</source>
        <translation>%1 dosyası %2 bayttan büyük; okunmadı ve olduğu gibi bırakıldı.</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>hasarlı</translation>
    </message>
    <message>
        <source>too large to read</source>
        <translation>okunamayacak kadar büyük</translation>
    </message>
    <message>
        <source>The account list %1 cannot be read; it was left unchanged.</source>
        <translation>%1 hesap listesi okunamıyor; değiştirilmeden bırakıldı.</translation>
    </message>
    <message>
        <source>The account list %1 is %2 and could not be kept aside; it was left unchanged.</source>
        <translation>%1 hesap listesi %2 ve kenara alınamadı; değiştirilmeden bırakıldı.</translation>
    </message>
    <message>
        <source>The account list was %1; it was kept as %2 and a new list was started.</source>
        <translation>Hesap listesi %1 idi; %2 olarak saklandı ve yeni bir liste başlatıldı.</translation>
    </message>
    <message>
        <source>The main password of account %1 on %2 could not be saved: %3</source>
        <translation>%2 üzerindeki %1 hesabının ana şifresi kaydedilemedi: %3</translation>
    </message>
    <message>
        <source>The read-only password of account %1 on %2 could not be saved: %3</source>
        <translation>%2 üzerindeki %1 hesabının salt okunur şifresi kaydedilemedi: %3</translation>
    </message>
    <message>
        <source>Saved passwords stay in the account list until a secret store is available.</source>
        <translation>Kayıtlı şifreler, bir gizli bilgi deposu kullanılabilir olana kadar hesap listesinde kalır.</translation>
    </message>
    <message>
        <source>Saved passwords stay in their login files until a secret store is available.</source>
        <translation>Kayıtlı şifreler, bir gizli bilgi deposu kullanılabilir olana kadar oturum açma dosyalarında kalır.</translation>
    </message>
    <message>
        <source>time out of range</source>
        <translation>zaman aralık dışında</translation>
    </message>
    <message>
        <source>time not after the bar before</source>
        <translation>zaman önceki çubuktan sonra değil</translation>
    </message>
    <message>
        <source>a price that is not a positive number</source>
        <translation>pozitif sayı olmayan bir fiyat</translation>
    </message>
    <message>
        <source>high below low</source>
        <translation>en yüksek değer en düşüğün altında</translation>
    </message>
    <message>
        <source>History file %1: %2 bad bars left out (%3).</source>
        <translation>Geçmiş dosyası %1: %2 hatalı çubuk dışarıda bırakıldı (%3).</translation>
    </message>
    <message>
        <source>not asked for</source>
        <translation>istenmemişti</translation>
    </message>
    <message>
        <source>not a listed symbol</source>
        <translation>listedeki bir sembol değil</translation>
    </message>
    <message>
        <source>Ignored chart history for %1, period %2: %3</source>
        <translation>%1 için %2 periyodunun grafik geçmişi yok sayıldı: %3</translation>
    </message>
    <message>
        <source>Chart history for %1, period %2: %3 bad bars left out (%4).</source>
        <translation>%1 için %2 periyodunun grafik geçmişi: %3 hatalı çubuk dışarıda bırakıldı (%4).</translation>
    </message>
    <message>
        <source>The chart settings file %1 is damaged (%2; %3 unusable entries skipped) and could not be kept aside; it was left unchanged.</source>
        <translation>%1 grafik ayarları dosyası hasarlı (%2; kullanılamayan %3 kayıt atlandı) ve kenara alınamadı; değiştirilmeden bırakıldı.</translation>
    </message>
    <message>
        <source>The chart settings file %1 is damaged (%2; %3 unusable entries skipped); it was kept as %4 and what was read whole stays.</source>
        <translation>%1 grafik ayarları dosyası hasarlı (%2; kullanılamayan %3 kayıt atlandı); %4 olarak saklandı ve eksiksiz okunan kısım korunuyor.</translation>
    </message>
    <message>
        <source>The drawn-object counter of %1 (&quot;%2&quot;) is outside 0..%3; it was reset.</source>
        <translation>%1 için çizim nesnesi sayacı (&quot;%2&quot;) 0..%3 aralığının dışında; sıfırlandı.</translation>
    </message>
    <message>
        <source> (%1 more since the last report)</source>
        <translation> (son bildirimden bu yana %1 tane daha)</translation>
    </message>
    <message>
        <source>Ignored a price of %1: %2</source>
        <translation>%1 için bir fiyat yok sayıldı: %2</translation>
    </message>
    <message>
        <source>no usable symbol</source>
        <translation>kullanılabilir sembol yok</translation>
    </message>
    <message>
        <source>bid or ask is not a price</source>
        <translation>alış ya da satış fiyatı geçerli bir fiyat değil</translation>
    </message>
    <message>
        <source>high or low is not a price</source>
        <translation>en yüksek ya da en düşük geçerli bir fiyat değil</translation>
    </message>
    <message>
        <source>negative volume</source>
        <translation>negatif hacim</translation>
    </message>
    <message>
        <source>%1 Log out from %2</source>
        <translation>%1, %2 sunucusundan çıkış yaptı</translation>
    </message>
    <message>
        <source>%1 try to connect to %2</source>
        <translation>%1, %2 sunucusuna bağlanmaya çalışıyor</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>%1 sunucusuna bağlanıldı</translation>
    </message>
    <message>
        <source>Disconnected from %1: the connection ended without a close code</source>
        <translation>%1 sunucusuyla bağlantı kesildi: bağlantı bir kapatma kodu olmadan sona erdi</translation>
    </message>
    <message>
        <source>Disconnected from %1: closed by the terminal with code %2</source>
        <translation>%1 sunucusuyla bağlantı kesildi: terminal tarafından %2 koduyla kapatıldı</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server closed the connection with code %2</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu bağlantıyı %2 koduyla kapattı</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server closed the connection with code %2 (%3)</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu bağlantıyı %2 koduyla kapattı (%3)</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server did not answer a ping within %2 ms</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu %2 ms içinde ping isteğine yanıt vermedi</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply that is not valid UTF-8; the reply was dropped</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu geçerli UTF-8 olmayan bir yanıt gönderdi; yanıt atıldı</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply larger than the limit of %2 bytes; the reply was dropped</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu %2 baytlık sınırdan büyük bir yanıt gönderdi; yanıt atıldı</translation>
    </message>
    <message>
        <source>Disconnected from %1: the server sent a reply larger than the limit of %2 bytes (at least %3 bytes of it had arrived); the reply was dropped</source>
        <translation>%1 sunucusuyla bağlantı kesildi: sunucu %2 baytlık sınırdan büyük bir yanıt gönderdi (en az %3 baytı ulaşmıştı); yanıt atıldı</translation>
    </message>
    <message>
        <source>Network closed forcibly</source>
        <translation>Ağ bağlantısı zorla kapatıldı</translation>
    </message>
    <message>
        <source>Network not found</source>
        <translation>Ağ bulunamadı</translation>
    </message>
    <message>
        <source>Retry to connect to %1</source>
        <translation>%1 sunucusuna yeniden bağlanılıyor</translation>
    </message>
    <message>
        <source>(not a number)</source>
        <translation>(sayı değil)</translation>
    </message>
    <message>
        <source>%1 login to %2 refused: the reply names the account %3</source>
        <translation>%1 hesabının %2 sunucusunda oturum açması reddedildi: yanıt %3 hesabını belirtiyor</translation>
    </message>
    <message>
        <source>%1 login to %2 successfully </source>
        <translation>%1, %2 sunucusunda başarıyla oturum açtı</translation>
    </message>
    <message>
        <source>%1 login failed to %2</source>
        <translation>%1, %2 sunucusunda oturum açamadı</translation>
    </message>
    <message>
        <source>%1 ignored a login reply from %2 that answers no login request</source>
        <translation>%1, %2 sunucusundan gelen ve hiçbir oturum açma isteğini yanıtlamayan bir oturum açma yanıtını yok saydı</translation>
    </message>
    <message>
        <source>Ignored a malformed price reply (%1)</source>
        <translation>Bozuk bir fiyat yanıtı yok sayıldı (%1)</translation>
    </message>
    <message>
        <source>(One Click trading) Sell Order: Symbol: %1, Volume: %2</source>
        <translation>(Tek Tıkla İşlem) Satış Emri: Sembol: %1, Hacim: %2</translation>
    </message>
    <message>
        <source>(One Click trading) Buy Order: Symbol: %1, Volume: %2</source>
        <translation>(Tek Tıkla İşlem) Alış Emri: Sembol: %1, Hacim: %2</translation>
    </message>
    <message>
        <source>Trade response without a status ignored: %1</source>
        <translation>Durum bilgisi olmayan işlem yanıtı yok sayıldı: %1</translation>
    </message>
    <message>
        <source>Trade failed: Not enough money to execute this trade.</source>
        <translation>İşlem başarısız: Bu işlemi gerçekleştirmek için yeterli bakiye yok.</translation>
    </message>
    <message>
        <source>Trade failed: Market is closed for %1.</source>
        <translation>İşlem başarısız: %1 için piyasa kapalı.</translation>
    </message>
    <message>
        <source>Trade failed: Price has changed for %1. Please try again.</source>
        <translation>İşlem başarısız: %1 için fiyat değişti. Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Trade failed: No price available for %1.</source>
        <translation>İşlem başarısız: %1 için fiyat yok.</translation>
    </message>
    <message>
        <source>Trade failed: Invalid order type for %1. Please check your order parameters.</source>
        <translation>İşlem başarısız: %1 için geçersiz emir türü. Lütfen emir parametrelerinizi kontrol edin.</translation>
    </message>
    <message>
        <source>Trade failed: %1</source>
        <translation>İşlem başarısız: %1</translation>
    </message>
    <message>
        <source>Trade failed: %1 - %2</source>
        <translation>İşlem başarısız: %1 - %2</translation>
    </message>
    <message>
        <source>Trade failed: The trade server refused the request (status %1).</source>
        <translation>İşlem başarısız: İşlem sunucusu isteği reddetti (durum %1).</translation>
    </message>
    <message>
        <source>The file %1 is too large to read and could not be kept aside; it was left unchanged.</source>
        <translation>%1 dosyası okunamayacak kadar büyük ve kenara alınamadı; değiştirilmeden bırakıldı.</translation>
    </message>
    <message>
        <source>The file %1 was too large to read; it was kept as %2.</source>
        <translation>%1 dosyası okunamayacak kadar büyüktü; %2 olarak saklandı.</translation>
    </message>
    <message>
        <source>it has no checksum</source>
        <translation>sağlama toplamı yok</translation>
    </message>
    <message>
        <source>it does not match its checksum</source>
        <translation>sağlama toplamıyla eşleşmiyor</translation>
    </message>
    <message>
        <source>%1 %2: %3 saved drawn objects were left out as damaged (an id outside 1..%4 or a price that is not a number).</source>
        <translation>%1 %2: Kayıtlı %3 çizim nesnesi hasarlı olduğu için dışarıda bırakıldı (1..%4 dışında bir kimlik ya da sayı olmayan bir fiyat).</translation>
    </message>
    <message>
        <source>the script run ended</source>
        <translation>betik çalışması sona erdi</translation>
    </message>
    <message>
        <source>the script was stopped</source>
        <translation>betik durduruldu</translation>
    </message>
    <message>
        <source>already listening on %1:%2; stop it before starting on %3:%4</source>
        <translation>zaten %1:%2 üzerinde dinliyor; %3:%4 üzerinde başlatmadan önce durdurun</translation>
    </message>
    <message>
        <source> (%1 more refused since the last report)</source>
        <translation> (son bildirimden bu yana %1 tane daha reddedildi)</translation>
    </message>
    <message>
        <source>%1 more script request(s) refused, not reported one by one</source>
        <translation>%1 betik isteği daha reddedildi, tek tek bildirilmedi</translation>
    </message>
    <message>
        <source>%1 waiting script request(s) dropped: %2</source>
        <translation>Bekleyen %1 betik isteği atıldı: %2</translation>
    </message>
    <message>
        <source>%1: the terminal did not answer within %2 ms or the script was stopped</source>
        <translation>%1: uçbirim %2 ms içinde yanıt vermedi ya da betik durduruldu</translation>
    </message>
    <message>
        <source>Trade response: %1</source>
        <translation>İşlem yanıtı: %1</translation>
    </message>
    <message>
        <source>Request dropped: too many &quot;%1&quot; requests are already waiting</source>
        <translation>İstek atıldı: zaten çok fazla &quot;%1&quot; isteği bekliyor</translation>
    </message>
    <message>
        <source>Request refused: %1</source>
        <translation>İstek reddedildi: %1</translation>
    </message>
    <message>
        <source>Order refused: volume and prices must be finite numbers</source>
        <translation>Emir reddedildi: hacim ve fiyatlar sonlu sayılar olmalı</translation>
    </message>
    <message>
        <source>Order refused: volume %1 lots is out of range</source>
        <translation>Emir reddedildi: %1 lot hacim aralık dışında</translation>
    </message>
    <message>
        <source>the terminal is closing</source>
        <translation>uçbirim kapanıyor</translation>
    </message>
    <message>
        <source>Trade replication client refused: %1 clients already connected</source>
        <translation>Çoğaltma istemcisi reddedildi: zaten %1 istemci bağlı</translation>
    </message>
    <message>
        <source>Trade replication client %1:%2 disconnected: it closed its sending side, which ends the stream (keep it open while reading)</source>
        <translation>Çoğaltma istemcisi %1:%2 bağlantıyı kesti: gönderme tarafını kapattı, bu da akışı sonlandırır (okurken açık tutun)</translation>
    </message>
    <message>
        <source>Trade replication client %1:%2 disconnected: %3</source>
        <translation>Çoğaltma istemcisi %1:%2 bağlantıyı kesti: %3</translation>
    </message>
    <message>
        <source>Trade replication client dropped: it stopped reading with %1 bytes unsent</source>
        <translation>Çoğaltma istemcisi bırakıldı: %1 bayt gönderilmemişken okumayı durdurdu</translation>
    </message>
    <message>
        <source>Sell Order: Symbol: %1, Volume: %2</source>
        <translation>Satış Emri: Sembol: %1, Hacim: %2</translation>
    </message>
    <message>
        <source>Buy Order: Symbol: %1, Volume: %2</source>
        <translation>Alış Emri: Sembol: %1, Hacim: %2</translation>
    </message>
    <message>
        <source>Pending/Modify Order Request: Symbol: %1</source>
        <translation>Bekleyen Emir/Değişiklik İsteği: Sembol: %1</translation>
    </message>
    <message>
        <source>(One Click trading) Attempted to process BUY request in read-only mode (Investor login).</source>
        <translation>(Tek Tıkla İşlem) Salt okunur modda (Yatırımcı girişi) ALIŞ isteği işlenmeye çalışıldı.</translation>
    </message>
    <message>
        <source>(One Click trading) Attempted to process SELL request in read-only mode (Investor login).</source>
        <translation>(Tek Tıkla İşlem) Salt okunur modda (Yatırımcı girişi) SATIŞ isteği işlenmeye çalışıldı.</translation>
    </message>
    <message>
        <source>The saved window state of account %1 on %2 was skipped: %3</source>
        <translation>%2 üzerindeki %1 hesabının kayıtlı pencere durumu atlandı: %3</translation>
    </message>
    <message>
        <source>%1 saved chart windows of account %2 on %3 were not reopened: %4 for symbols not in the symbol list, %5 beyond the limit of %6 windows.</source>
        <translation>%3 üzerindeki %2 hesabının kayıtlı %1 grafik penceresi yeniden açılmadı: %4 tanesi sembol listesinde olmayan semboller için, %5 tanesi %6 pencere sınırının ötesinde.</translation>
    </message>
    <message>
        <source>%1 saved chart windows of account %2 on %3 were left out: their period is not one the terminal has.</source>
        <translation>%3 üzerindeki %2 hesabının kayıtlı %1 grafik penceresi dışarıda bırakıldı: periyotları terminalde bulunan bir periyot değil.</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Başlatıldı</translation>
    </message>
    <message>
        <source>Trade replication server failed to start: %1</source>
        <translation>Çoğaltma sunucusu başlatılamadı: %1</translation>
    </message>
    <message>
        <source>Trade replication server listening on %1:%2</source>
        <translation>Çoğaltma sunucusu %1:%2 adresini dinliyor</translation>
    </message>
    <message>
        <source>Trade replication server stopped</source>
        <translation>Çoğaltma sunucusu durduruldu</translation>
    </message>
    <message>
        <source>Requested period: Custom date from %1 to %2</source>
        <translation>İstenen dönem: Özel tarih, %1 ile %2 arası</translation>
    </message>
    <message>
        <source>HTML report not saved as %1: %2</source>
        <translation>HTML raporu %1 olarak kaydedilemedi: %2</translation>
    </message>
    <message>
        <source>Requested HTML report saved as: %1</source>
        <translation>İstenen HTML raporu şu adla kaydedildi: %1</translation>
    </message>
    <message>
        <source>Cannot read %1; showing every symbol</source>
        <translation>%1 okunamıyor; tüm semboller gösteriliyor</translation>
    </message>
    <message>
        <source>Cannot write the symbol list of the account in %1</source>
        <translation>%1 içindeki hesabın sembol listesi yazılamıyor</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 yazılamıyor</translation>
    </message>
    <message>
        <source>The running script did not stop in time; left running at exit</source>
        <translation>Çalışan betik zamanında durmadı; çıkışta çalışır halde bırakıldı</translation>
    </message>
    <message>
        <source>Threads a script started may still run; they are left at exit</source>
        <translation>Bir betiğin başlattığı iş parçacıkları hâlâ çalışıyor olabilir; çıkışta bırakıldılar</translation>
    </message>
    <message>
        <source>Script executor not available</source>
        <translation>Betik çalıştırıcı kullanılamıyor</translation>
    </message>
    <message>
        <source>Executing script %1</source>
        <translation>%1 betiği çalıştırılıyor</translation>
    </message>
    <message>
        <source>Suspension detection enabled</source>
        <translation>Askıya alınma algılaması etkinleştirildi</translation>
    </message>
    <message>
        <source>Suspension detection disabled</source>
        <translation>Askıya alınma algılaması devre dışı bırakıldı</translation>
    </message>
    <message>
        <source>Account disabled by the server</source>
        <translation>Hesap sunucu tarafından devre dışı bırakıldı</translation>
    </message>
    <message>
        <source>Number of open trades: %1</source>
        <translation>Açık işlem sayısı: %1</translation>
    </message>
</context>
<context>
    <name>JournalWidget</name>
    <message>
        <source>Time</source>
        <translation>Zaman</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Kaynak</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mesaj</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>Uçbirim</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Ağ</translation>
    </message>
    <message>
        <source>Trade Info</source>
        <translation>İşlem Bilgisi</translation>
    </message>
    <message>
        <source>History Request</source>
        <translation>Geçmiş İsteği</translation>
    </message>
    <message>
        <source>Order Request</source>
        <translation>Emir İsteği</translation>
    </message>
    <message>
        <source>Report Request</source>
        <translation>Rapor İsteği</translation>
    </message>
    <message>
        <source>Replication</source>
        <translation>Çoğaltma</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Betik</translation>
    </message>
    <message>
        <source>ScriptError</source>
        <translation>Betik Hatası</translation>
    </message>
    <message>
        <source>Buy Order</source>
        <translation>Alış Emri</translation>
    </message>
    <message>
        <source>Sell Order</source>
        <translation>Satış Emri</translation>
    </message>
    <message>
        <source>Buy Order Attempt</source>
        <translation>Alış Emri Denemesi</translation>
    </message>
    <message>
        <source>Sell Order Attempt</source>
        <translation>Satış Emri Denemesi</translation>
    </message>
</context>
<context>
    <name>TradeResponse</name>
    <message>
        <source>The server says: %1</source>
        <translation>Sunucunun yanıtı: %1</translation>
    </message>
    <message>
        <source>Not enough money to execute this trade.</source>
        <translation>Bu işlemi gerçekleştirmek için yeterli bakiye yok.</translation>
    </message>
    <message>
        <source>Market is closed for %1.</source>
        <translation>%1 için piyasa kapalı.</translation>
    </message>
    <message>
        <source>Price has changed for %1. Please try again.</source>
        <translation>%1 için fiyat değişti. Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>No price available for %1.</source>
        <translation>%1 için fiyat yok.</translation>
    </message>
    <message>
        <source>Invalid order type for %1. Please check your order parameters.</source>
        <translation>%1 için geçersiz emir türü. Lütfen emir parametrelerinizi kontrol edin.</translation>
    </message>
    <message>
        <source>The trade server refused the request (status %1).</source>
        <translation>İşlem sunucusu isteği reddetti (durum %1).</translation>
    </message>
    <message>
        <source>Request completed.</source>
        <translation>İstek tamamlandı.</translation>
    </message>
</context>
<context>
    <name>VolumeLimits</name>
    <message>
        <source>Enter a volume above 0.</source>
        <translation>0'dan büyük bir hacim girin.</translation>
    </message>
    <message>
        <source>Volume %1 is below the minimum of %2 lots.</source>
        <translation>%1 hacmi en az %2 lot sınırının altında.</translation>
    </message>
    <message>
        <source>Volume %1 is above the maximum of %2 lots.</source>
        <translation>%1 hacmi en çok %2 lot sınırının üstünde.</translation>
    </message>
    <message>
        <source>Volume %1 is not a multiple of the volume step of %2 lots.</source>
        <translation>%1 hacmi %2 lotluk hacim adımının katı değil.</translation>
    </message>
</context>
<context>
    <name>TableWords</name>
    <message>
        <source>buy</source>
        <translation>alış</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>satış</translation>
    </message>
    <message>
        <source>buy limit</source>
        <translation>alış limit</translation>
    </message>
    <message>
        <source>sell limit</source>
        <translation>satış limit</translation>
    </message>
    <message>
        <source>buy stop</source>
        <translation>alış stop</translation>
    </message>
    <message>
        <source>sell stop</source>
        <translation>satış stop</translation>
    </message>
    <message>
        <source>buy limit stop</source>
        <translation>alış stop limit</translation>
    </message>
    <message>
        <source>sell limit stop</source>
        <translation>satış stop limit</translation>
    </message>
    <message>
        <source>balance</source>
        <translation>bakiye</translation>
    </message>
    <message>
        <source>credit</source>
        <translation>kredi</translation>
    </message>
    <message>
        <source>charge</source>
        <translation>ücret</translation>
    </message>
    <message>
        <source>started</source>
        <translation>başlatıldı</translation>
    </message>
    <message>
        <source>placed</source>
        <translation>verildi</translation>
    </message>
    <message>
        <source>canceled</source>
        <translation>iptal edildi</translation>
    </message>
    <message>
        <source>partial</source>
        <translation>kısmi</translation>
    </message>
    <message>
        <source>filled</source>
        <translation>gerçekleşti</translation>
    </message>
    <message>
        <source>rejected</source>
        <translation>reddedildi</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>süresi doldu</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Bekliyor</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Toplam</translation>
    </message>
</context>
<context>
    <name>HistoryTotals</name>
    <message>
        <source>Proft: </source>
        <translation>Kâr: </translation>
    </message>
    <message>
        <source>, Credit: </source>
        <translation>, Kredi: </translation>
    </message>
    <message>
        <source>, Deposit: </source>
        <translation>, Yatırım: </translation>
    </message>
    <message>
        <source>, Withdraw: </source>
        <translation>, Çekim: </translation>
    </message>
    <message>
        <source>, Commission: </source>
        <translation>, Komisyon: </translation>
    </message>
    <message>
        <source>, Swap: </source>
        <translation>, Swap: </translation>
    </message>
    <message>
        <source>, Balance: </source>
        <translation>, Bakiye: </translation>
    </message>
    <message>
        <source>Filled: %1, Canceled: %2, Total: %3</source>
        <translation>Gerçekleşen: %1, İptal: %2, Toplam: %3</translation>
    </message>
</context>
<context>
    <name>AccountSummary</name>
    <message>
        <source>Balance</source>
        <translation>Bakiye</translation>
    </message>
    <message>
        <source>Net profit</source>
        <translation>Net kâr</translation>
    </message>
    <message>
        <source>Equity</source>
        <translation>Varlık</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>Kredi</translation>
    </message>
    <message>
        <source>Used margin</source>
        <translation>Kullanılan teminat</translation>
    </message>
    <message>
        <source>Free margin</source>
        <translation>Serbest teminat</translation>
    </message>
    <message>
        <source>(soft margin call)</source>
        <translation>(teminat uyarısı)</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>disconnected</source>
        <translation>bağlantı yok</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanıyor...</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>bağlandı</translation>
    </message>
    <message>
        <source>reconnecting...</source>
        <translation>yeniden bağlanıyor...</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Bağlantı kesiliyor...</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>Giriş Başarısız</translation>
    </message>
    <message>
        <source>Login Failed - Invalid Parameters</source>
        <translation>Giriş Başarısız - Geçersiz Bilgiler</translation>
    </message>
    <message>
        <source>Connection Failed</source>
        <translation>Bağlantı Başarısız</translation>
    </message>
    <message>
        <source>Login Timeout</source>
        <translation>Giriş Zaman Aşımı</translation>
    </message>
    <message>
        <source>Login Failed - Server Not Found</source>
        <translation>Giriş Başarısız - Sunucu Bulunamadı</translation>
    </message>
    <message>
        <source>Login Failed - Account Not Found</source>
        <translation>Giriş Başarısız - Hesap Bulunamadı</translation>
    </message>
    <message>
        <source>Login Failed - No Password</source>
        <translation>Giriş Başarısız - Parola Yok</translation>
    </message>
    <message>
        <source>Login Failed - No Server Address</source>
        <translation>Giriş Başarısız - Sunucu Adresi Yok</translation>
    </message>
    <message>
        <source>Server Suspended</source>
        <translation>Sunucu Askıya Alındı</translation>
    </message>
</context>
<context>
    <name>ConnectionStatusBar</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
</context>
<context>
    <name>SymbolSpecificationDialog</name>
    <message>
        <source>Sunday:</source>
        <translation>Pazar:</translation>
    </message>
    <message>
        <source>Monday:</source>
        <translation>Pazartesi:</translation>
    </message>
    <message>
        <source>Tuesday:</source>
        <translation>Salı:</translation>
    </message>
    <message>
        <source>Wednesday:</source>
        <translation>Çarşamba:</translation>
    </message>
    <message>
        <source>Thursday:</source>
        <translation>Perşembe:</translation>
    </message>
    <message>
        <source>Friday:</source>
        <translation>Cuma:</translation>
    </message>
    <message>
        <source>Saturday:</source>
        <translation>Cumartesi:</translation>
    </message>
    <message>
        <source>Swap Details</source>
        <translation>Swap Ayrıntıları</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tür:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Gün:</translation>
    </message>
    <message>
        <source>Long:</source>
        <translation>Uzun:</translation>
    </message>
    <message>
        <source>Short:</source>
        <translation>Kısa:</translation>
    </message>
    <message>
        <source>Swap Rates</source>
        <translation>Swap Oranları</translation>
    </message>
    <message>
        <source>Quotes Session</source>
        <translation>Fiyat Seansı</translation>
    </message>
    <message>
        <source>Trade Session</source>
        <translation>İşlem Seansı</translation>
    </message>
    <message>
        <source>Instrument Specifications</source>
        <translation>Enstrüman Özellikleri</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>Sembol:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Açıklama:</translation>
    </message>
    <message>
        <source>Digits:</source>
        <translation>Basamak:</translation>
    </message>
    <message>
        <source>Contract Size:</source>
        <translation>Sözleşme Büyüklüğü:</translation>
    </message>
    <message>
        <source>Min Volume:</source>
        <translation>En Az Hacim:</translation>
    </message>
    <message>
        <source>Max Volume:</source>
        <translation>En Çok Hacim:</translation>
    </message>
    <message>
        <source>Step Volume:</source>
        <translation>Hacim Adımı:</translation>
    </message>
    <message>
        <source>Instrument Specifications - %1</source>
        <translation>Enstrüman Özellikleri - %1</translation>
    </message>
    <message>
        <source>Symbol: %1</source>
        <translation>Sembol: %1</translation>
    </message>
</context>
</TS>
