<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>BookPopup</name>
    <message>
        <source>Open this address in your browser?</source>
        <translation>این نشانی در مرورگر باز شود؟</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>باز کن</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>BookSession</name>
    <message>
        <source>The book could not be downloaded. Check your internet connection and try again.</source>
        <translation>کتاب دریافت نشد. اتصال اینترنت خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>The download link has expired. Try again, or open the book again from your library.</source>
        <translation>پیوند دریافت منقضی شده است. دوباره تلاش کنید یا کتاب را از کتابخانهٔ خود دوباره باز کنید.</translation>
    </message>
    <message>
        <source>The book file changed on the server while it was downloading. Try again to download it anew.</source>
        <translation>فایل کتاب هنگام دریافت روی سرور تغییر کرد. دوباره تلاش کنید تا از نو دریافت شود.</translation>
    </message>
    <message>
        <source>This file is not a book that can be read here.</source>
        <translation>این فایل کتابی نیست که بتوان اینجا خواند.</translation>
    </message>
    <message>
        <source>This book is protected by a password and can&apos;t be opened here.</source>
        <translation>این کتاب با گذرواژه محافظت شده است و اینجا باز نمی‌شود.</translation>
    </message>
    <message>
        <source>The book file is damaged or incomplete. Try again, or download the book anew from your library.</source>
        <translation>فایل کتاب آسیب دیده یا ناقص است. دوباره تلاش کنید یا کتاب را از کتابخانهٔ خود از نو دریافت کنید.</translation>
    </message>
    <message>
        <source>The book could not be opened. Try again; if it keeps failing, open it again from your library.</source>
        <translation>کتاب باز نشد. دوباره تلاش کنید؛ اگر باز هم نشد، آن را از کتابخانهٔ خود دوباره باز کنید.</translation>
    </message>
    <message>
        <source>Opening the book was cancelled.</source>
        <translation>باز کردن کتاب لغو شد.</translation>
    </message>
    <message>
        <source>The book file can&apos;t be opened. It may have been moved or deleted.</source>
        <translation>فایل کتاب باز نمی‌شود. شاید جابه‌جا یا پاک شده باشد.</translation>
    </message>
    <message>
        <source>The copy of this book on this computer was damaged and has been removed. Connect to the internet to download it again.</source>
        <translation>نسخهٔ این کتاب روی این رایانه آسیب دیده بود و پاک شد. برای دریافت دوباره‌اش به اینترنت وصل شوید.</translation>
    </message>
</context>
<context>
    <name>CreatorText</name>
    <message>
        <source>Lumelo team</source>
        <translation>تیم لوملو</translation>
    </message>
</context>
<context>
    <name>FeedbackButton</name>
    <message>
        <source>Give a feedback</source>
        <translation>ارسال بازخورد</translation>
    </message>
    <message>
        <source>Your feedback helps us to shape the future of this app.</source>
        <translation>بازخورد شما به ما کمک می‌کند آیندهٔ این برنامه را بسازیم.</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>ارسال</translation>
    </message>
    <message>
        <source>What is it about?</source>
        <translation>دربارهٔ چیست؟</translation>
    </message>
    <message>
        <source>Reading books</source>
        <translation>خواندن کتاب</translation>
    </message>
    <message>
        <source>My library</source>
        <translation>کتابخانهٔ من</translation>
    </message>
    <message>
        <source>Signing in</source>
        <translation>ورود به حساب</translation>
    </message>
    <message>
        <source>Something else</source>
        <translation>موضوعی دیگر</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>بازخورد شما</translation>
    </message>
</context>
<context>
    <name>GoToPage</name>
    <message>
        <source>Type a page number from %1 to %2.</source>
        <translation>شمارهٔ صفحه‌ای از %1 تا %2 بنویسید.</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>رفتن به صفحه</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>شمارهٔ صفحه</translation>
    </message>
</context>
<context>
    <name>HalfPage</name>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
</context>
<context>
    <name>HelpButton</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Need help?
Contact us with following bridges</source>
        <translation>کمک لازم دارید؟
از این راه‌ها با ما در تماس باشید</translation>
    </message>
    <message>
        <source>Tel:</source>
        <translation>تلفن:</translation>
    </message>
    <message>
        <source>Social Media:</source>
        <translation>شبکه‌های اجتماعی:</translation>
    </message>
    <message>
        <source>Eitaa</source>
        <translation>ایتا</translation>
    </message>
    <message>
        <source>Bale</source>
        <translation>بله</translation>
    </message>
    <message>
        <source>Telegram</source>
        <translation>تلگرام</translation>
    </message>
    <message>
        <source>WhatsApp</source>
        <translation>واتس‌اپ</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>کپی شد</translation>
    </message>
    <message>
        <source>The shop&apos;s address</source>
        <translation>نشانی فروشگاه</translation>
    </message>
    <message>
        <source>No web browser could be started. Open the shop at this address:</source>
        <translation>هیچ مرورگری باز نشد. فروشگاه را در این نشانی باز کنید:</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>خروج از برنامه</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>راهنما</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>تازه‌سازی</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>منو</translation>
    </message>
    <message>
        <source>%1, by %2</source>
        <translation>%1، نوشتهٔ %2</translation>
    </message>
    <message>
        <source>Sort and filter the shelves</source>
        <translation>مرتب‌سازی و پالایش قفسه‌ها</translation>
    </message>
    <message>
        <source>No books in this format</source>
        <translation>کتابی در این قالب نیست</translation>
    </message>
    <message>
        <source>Recently read</source>
        <translation>تازه‌خوانده‌ها</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>عنوان</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>نویسنده</translation>
    </message>
    <message>
        <source>Library order</source>
        <translation>ترتیب کتابخانه</translation>
    </message>
    <message>
        <source>All formats</source>
        <translation>همهٔ قالب‌ها</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>ترتیب:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>نمایش:</translation>
    </message>
    <message>
        <source>Continue reading</source>
        <translation>ادامهٔ خواندن</translation>
    </message>
    <message>
        <source>%1% read</source>
        <translation>%1٪ خوانده‌شده</translation>
    </message>
    <message>
        <source>Your books</source>
        <translation>کتاب‌های شما</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 کیلوبایت</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 مگابایت</translation>
    </message>
    <message>
        <source>Opened files</source>
        <translation>فایل‌های باز شده</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>باز کردن %1</translation>
    </message>
    <message>
        <source>Open a book from this computer (Ctrl+O)</source>
        <translation>باز کردن کتابی از این رایانه (Ctrl+O)</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>خوش‌آمدید</translation>
    </message>
    <message>
        <source>to</source>
        <translation>به</translation>
    </message>
    <message>
        <source>کتاب دیجیتال PDF (نسخه دوم)</source>
        <translation>کتاب دیجیتال PDF (نسخهٔ دوم)</translation>
    </message>
    <message>
        <source>کتاب دیجیتال EPUB (نسخه دوم)</source>
        <translation>کتاب دیجیتال EPUB (نسخهٔ دوم)</translation>
    </message>
    <message>
        <source>Search in your library...</source>
        <translation>جست‌وجو در کتابخانهٔ شما...</translation>
    </message>
    <message>
        <source>Loading book list...</source>
        <translation>در حال بارگذاری فهرست کتاب‌ها...</translation>
    </message>
    <message>
        <source>Operation cancelled</source>
        <translation>عملیات لغو شد</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>خطا: %1</translation>
    </message>
    <message>
        <source>Failed to get book data [%1]</source>
        <translation>دریافت اطلاعات کتاب ناموفق بود [%1]</translation>
    </message>
    <message>
        <source>کتاب دیجیتال PDF</source>
        <translation>کتاب دیجیتال PDF</translation>
    </message>
    <message>
        <source>کتاب دیجیتال EPUB</source>
        <translation>کتاب دیجیتال EPUB</translation>
    </message>
    <message>
        <source>در حال حاضر هیچ یک از قالبهای این کتاب توسط برنامه دسکتاپ پشتیبانی نمیشود. 
به کتابخوان نسخه موبایل مراجعه کنید</source>
        <translation>در حال حاضر هیچ‌یک از قالب‌های این کتاب توسط برنامهٔ دسکتاپ پشتیبانی نمی‌شود.
به کتاب‌خوان نسخهٔ موبایل مراجعه کنید</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>زبان:</translation>
    </message>
    <message>
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خودکار</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>خروج از حساب</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>بررسی به‌روزرسانی</translation>
    </message>
    <message>
        <source>Shop</source>
        <translation>فروشگاه</translation>
    </message>
    <message>
        <source>Remove this computer&apos;s copies</source>
        <translation>حذف نسخه‌های این رایانه</translation>
    </message>
    <message>
        <source>Offline: these are the books kept on this computer.</source>
        <translation>بدون اتصال: این کتاب‌ها روی همین رایانه نگه داشته شده‌اند.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Nothing found</source>
        <translation>چیزی پیدا نشد</translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation>روی همین رایانه</translation>
    </message>
    <message>
        <source>Remove from this computer</source>
        <translation>حذف از این رایانه</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>دریافت</translation>
    </message>
    <message>
        <source>Cancel download</source>
        <translation>لغو دریافت</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>در حال دریافت</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 گیگابایت</translation>
    </message>
    <message>
        <source>More for this book</source>
        <translation>گزینه‌های بیشتر برای این کتاب</translation>
    </message>
    <message>
        <source>Menu key or Shift+F10</source>
        <translation>کلید منو یا Shift+F10</translation>
    </message>
    <message>
        <source>More for this book (menu key or Shift+F10)</source>
        <translation>گزینه‌های بیشتر برای این کتاب (کلید منو یا Shift+F10)</translation>
    </message>
    <message>
        <source>Which format should be kept on this computer?</source>
        <translation>کدام قالب روی همین رایانه نگه داشته شود؟</translation>
    </message>
    <message>
        <source>Download %1</source>
        <translation>دریافت %1</translation>
    </message>
    <message>
        <source>Download for later, without opening</source>
        <translation>دریافت برای بعد، بی باز کردن</translation>
    </message>
    <message>
        <source>Space for books on this computer:</source>
        <translation>فضای کتاب‌ها روی همین رایانه:</translation>
    </message>
    <message>
        <source>Default: 2 GB or 10% of the free space, whichever is smaller (now %1). The books read longest ago go first, never the open one.</source>
        <translation>پیش‌فرض: ۲ گیگابایت یا ۱۰٪ فضای آزاد، هر کدام کمتر باشد (اکنون %1). کتاب‌هایی که زودتر از همه خوانده شده‌اند اول پاک می‌شوند، هرگز کتاب باز.</translation>
    </message>
    <message>
        <source>The books on this computer take %1 now.</source>
        <translation>کتاب‌های روی همین رایانه اکنون %1 جا گرفته‌اند.</translation>
    </message>
    <message>
        <source>No books are kept on this computer now.</source>
        <translation>اکنون هیچ کتابی روی همین رایانه نگه داشته نشده است.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>پیش‌فرض</translation>
    </message>
</context>
<context>
    <name>HttpRequestWorker</name>
    <message>
        <source>The server did not answer in time</source>
        <translation>سرور به‌موقع پاسخ نداد</translation>
    </message>
    <message>
        <source>The server&apos;s answer is larger than %1 bytes</source>
        <translation>پاسخ سرور بزرگ‌تر از %1 بایت است</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>No account has this mobile number. Check it, or sign up in the shop.</source>
        <translation>حسابی با این شمارهٔ موبایل نیست. آن را بررسی کنید یا در فروشگاه ثبت‌نام کنید.</translation>
    </message>
    <message>
        <source>No account has this e-mail address. Check it, or sign up in the shop.</source>
        <translation>حسابی با این نشانی ایمیل نیست. آن را بررسی کنید یا در فروشگاه ثبت‌نام کنید.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>نسخهٔ %1</translation>
    </message>
    <message>
        <source>Just a moment</source>
        <translation>لحظه‌ای صبر کنید</translation>
    </message>
    <message>
        <source>Submitting to server</source>
        <translation>در حال ارسال به سرور</translation>
    </message>
    <message>
        <source>Can&apos;t communicate to the server (%1)</source>
        <translation>نمی‌توان با سرور ارتباط برقرار کرد (%1)</translation>
    </message>
    <message>
        <source>Reached to the limit of sending verify code. (FKQ%1LKP91)</source>
        <translation>به سقف ارسال کد تأیید رسیده‌اید. (FKQ%1LKP91)</translation>
    </message>
    <message>
        <source>An error occurred (FKQ%1LKP97)</source>
        <translation>خطایی رخ داد (FKQ%1LKP97)</translation>
    </message>
    <message>
        <source>The verify code is invalid or expired. Try again later (FKQ%1LKP72)</source>
        <translation>کد تأیید نامعتبر است یا منقضی شده است. بعداً دوباره تلاش کنید (FKQ%1LKP72)</translation>
    </message>
    <message>
        <source>An error occurred (FKQ%1LKP78)</source>
        <translation>خطایی رخ داد (FKQ%1LKP78)</translation>
    </message>
</context>
<context>
    <name>LoginPanel</name>
    <message>
        <source>This is not an e-mail address</source>
        <translation>این نشانی ایمیل نیست</translation>
    </message>
    <message>
        <source>Add the domain after the @, like %1</source>
        <translation>دامنه را پس از @ بنویسید، مانند %1</translation>
    </message>
    <message>
        <source>An e-mail address has an @, like %1</source>
        <translation>نشانی ایمیل یک @ دارد، مانند %1</translation>
    </message>
    <message>
        <source>Enter your e-mail address</source>
        <translation>نشانی ایمیل خود را وارد کنید</translation>
    </message>
    <message>
        <source>A mobile number has 11 digits, like %1</source>
        <translation>شمارهٔ موبایل ۱۱ رقم دارد، مانند %1</translation>
    </message>
    <message>
        <source>A mobile number has only digits</source>
        <translation>شمارهٔ موبایل فقط رقم دارد</translation>
    </message>
    <message>
        <source>Enter your mobile number</source>
        <translation>شمارهٔ موبایل خود را وارد کنید</translation>
    </message>
    <message>
        <source>Login by Mobile</source>
        <translation>ورود با موبایل</translation>
    </message>
    <message>
        <source>Login by Email</source>
        <translation>ورود با ایمیل</translation>
    </message>
    <message>
        <source>Please enter your mobile number</source>
        <translation>لطفاً شمارهٔ موبایل خود را وارد کنید</translation>
    </message>
    <message>
        <source>Please enter your email address</source>
        <translation>لطفاً نشانی ایمیل خود را وارد کنید</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>ارسال</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>Note</source>
        <translation>یادداشت</translation>
    </message>
    <message>
        <source>Write a note</source>
        <translation>یادداشتی بنویسید</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>ذخیره</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>OperationViewer</name>
    <message>
        <source>Getting data...</source>
        <translation>در حال دریافت اطلاعات...</translation>
    </message>
    <message>
        <source>Problem on opening book [%1]</source>
        <translation>مشکل در باز کردن کتاب [%1]</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>Reader</name>
    <message>
        <source>Full screen</source>
        <translation>تمام‌صفحه</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>خروج از تمام‌صفحه</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>در حال بارگذاری...</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>جلو</translation>
    </message>
    <message>
        <source>Reading settings</source>
        <translation>تنظیمات خواندن</translation>
    </message>
    <message>
        <source>Select text</source>
        <translation>انتخاب متن</translation>
    </message>
    <message>
        <source>Remove bookmark</source>
        <translation>برداشتن نشانک</translation>
    </message>
    <message>
        <source>Bookmark this page</source>
        <translation>نشانک روی این صفحه</translation>
    </message>
</context>
<context>
    <name>ReaderBase</name>
    <message>
        <source>Normal paper</source>
        <translation>کاغذ سفید</translation>
    </message>
    <message>
        <source>Sepia paper</source>
        <translation>کاغذ کاهی</translation>
    </message>
    <message>
        <source>Night paper</source>
        <translation>کاغذ شب</translation>
    </message>
    <message>
        <source>This book can&apos;t be opened: %1</source>
        <translation>این کتاب باز نمی‌شود: %1</translation>
    </message>
    <message>
        <source>This book can&apos;t be opened.</source>
        <translation>این کتاب باز نمی‌شود.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>در حال بارگذاری...</translation>
    </message>
</context>
<context>
    <name>ReaderM2</name>
    <message>
        <source>Full screen</source>
        <translation>تمام‌صفحه</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>خروج از تمام‌صفحه</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>رفتن به صفحه</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>هم‌عرض صفحه</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>تمام صفحه</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>تصویرک‌ها</translation>
    </message>
    <message>
        <source>Table of contents</source>
        <translation>فهرست مطالب</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>جلو</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>صفحهٔ %1</translation>
    </message>
    <message>
        <source>Select text</source>
        <translation>گزینش متن</translation>
    </message>
    <message>
        <source>Remove the bookmark</source>
        <translation>برداشتن نشانک</translation>
    </message>
    <message>
        <source>Bookmark this page</source>
        <translation>نشانک گذاشتن روی این صفحه</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>یادداشت</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 از %2</translation>
    </message>
    <message>
        <source>Search in the book</source>
        <translation>جست‌وجو در کتاب</translation>
    </message>
</context>
<context>
    <name>ToCView</name>
    <message>
        <source>Close the contents</source>
        <translation>بستن فهرست</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>فهرست</translation>
    </message>
    <message>
        <source>Notes and bookmarks</source>
        <translation>یادداشت‌ها و نشانک‌ها</translation>
    </message>
    <message>
        <source>Export notes…</source>
        <translation>برون‌بری یادداشت‌ها…</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>درون‌بری…</translation>
    </message>
    <message>
        <source>Import notes</source>
        <translation>درون‌بری یادداشت‌ها</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>صفحهٔ %1</translation>
    </message>
    <message>
        <source>Chapter %1</source>
        <translation>فصل %1</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>نشانک</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>برجسته</translation>
    </message>
    <message>
        <source>not found in this edition</source>
        <translation>در این ویرایش پیدا نشد</translation>
    </message>
    <message>
        <source>No highlights or bookmarks yet. Select text to highlight it; Ctrl+D bookmarks the page.</source>
        <translation>هنوز برجسته یا نشانکی نیست. متنی را برگزینید تا برجسته‌اش کنید؛ Ctrl+D صفحه را نشانک می‌گذارد.</translation>
    </message>
</context>
<context>
    <name>TwoPage</name>
    <message>
        <source>Page %1</source>
        <translation>صفحه %1</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>رفتن به صفحه</translation>
    </message>
    <message>
        <source>Table of contents</source>
        <translation>فهرست مطالب</translation>
    </message>
</context>
<context>
    <name>VerifyPanel</name>
    <message>
        <source>Enter sent code to the &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>کد ارسال‌شده به &lt;b&gt;%1&lt;/b&gt; را وارد کنید</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>ارسال</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
</context>
<context>
    <name>VersionView</name>
    <message>
        <source>Version %1</source>
        <translation>نسخهٔ %1</translation>
    </message>
    <message>
        <source>Update to %1</source>
        <translation>به‌روزرسانی به %1</translation>
    </message>
</context>
<context>
    <name>WaitingIndicator</name>
    <message>
        <source>Connecting to server</source>
        <translation>در حال اتصال به سرور</translation>
    </message>
</context>
<context>
    <name>WelcomeAnimation</name>
    <message>
        <source>Welcome</source>
        <translation>خوش‌آمدید</translation>
    </message>
    <message>
        <source>to</source>
        <translation>به</translation>
    </message>
    <message>
        <source>lumelo</source>
        <translation>لوملو</translation>
    </message>
</context>
<context>
    <name>lumelo::QuickDownload</name>
    <message>
        <source>The address is not a valid HTTP address: %1</source>
        <translation>این نشانی یک نشانی HTTP معتبر نیست: %1</translation>
    </message>
    <message>
        <source>The destination is not a local file: %1</source>
        <translation>مقصد یک فایل محلی نیست: %1</translation>
    </message>
    <message>
        <source>The destination already exists: %1</source>
        <translation>مقصد از قبل وجود دارد: %1</translation>
    </message>
    <message>
        <source>The server answered %1</source>
        <translation>پاسخ سرور: %1</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>سرور به‌موقع پاسخ نداد</translation>
    </message>
    <message>
        <source>The file is larger than %1 bytes</source>
        <translation>پرونده بزرگ‌تر از %1 بایت است</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The file &quot;%1&quot; was not found. It may have been moved or deleted.</source>
        <translation>فایل «%1» پیدا نشد. شاید جابه‌جا یا پاک شده باشد.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a book file.</source>
        <translation>«%1» یک پوشه است، نه فایل کتاب.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; can't be read. Check that you may open it.</source>
        <translation>فایل «%1» خوانده نمی‌شود. ببینید اجازهٔ باز کردنش را دارید.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is empty.</source>
        <translation>فایل «%1» خالی است.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a PDF or EPUB book.</source>
        <translation>فایل «%1» کتاب PDF یا EPUB نیست.</translation>
    </message>
    <message>
        <source>Only book files and https or http addresses can be opened.</source>
        <translation>فقط فایل کتاب و نشانی‌های https یا http باز می‌شوند.</translation>
    </message>
    <message>
        <source>Lumelo</source>
        <translation>لوملو</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>در حال بارگذاری...</translation>
    </message>
</context>
<context>
    <name>BookFileDialog</name>
    <message>
        <source>Open a book</source>
        <translation>باز کردن کتاب</translation>
    </message>
    <message>
        <source>Books (*.pdf *.epub *.zel)</source>
        <translation>کتاب‌ها (*.pdf *.epub *.zel)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>همهٔ فایل‌ها (*)</translation>
    </message>
</context>
<context>
    <name>StoreMessage</name>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
</context>
<context>
    <name>SearchBox</name>
    <message>
        <source>Search</source>
        <translation>جست‌وجو</translation>
    </message>
</context>
<context>
    <name>WindowFrame</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>بازگرداندن اندازه</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک کردن</translation>
    </message>
</context>
<context>
    <name>Avatar</name>
    <message>
        <source>Load the picture again</source>
        <translation>بارگیری دوبارهٔ تصویر</translation>
    </message>
</context>
<context>
    <name>FontSettingBar</name>
    <message>
        <source>Font size</source>
        <translation>اندازهٔ قلم</translation>
    </message>
    <message>
        <source>Tight line spacing</source>
        <translation>فاصلهٔ کم میان سطرها</translation>
    </message>
    <message>
        <source>Normal line spacing</source>
        <translation>فاصلهٔ معمولی میان سطرها</translation>
    </message>
    <message>
        <source>Loose line spacing</source>
        <translation>فاصلهٔ زیاد میان سطرها</translation>
    </message>
    <message>
        <source>Narrow margins</source>
        <translation>حاشیهٔ باریک</translation>
    </message>
    <message>
        <source>Normal margins</source>
        <translation>حاشیهٔ معمولی</translation>
    </message>
    <message>
        <source>Wide margins</source>
        <translation>حاشیهٔ پهن</translation>
    </message>
    <message>
        <source>Lines aligned at their start</source>
        <translation>سطرها از سر خط</translation>
    </message>
    <message>
        <source>Justified lines</source>
        <translation>سطرهای هم‌تراز</translation>
    </message>
    <message>
        <source>One page or two, as the window allows</source>
        <translation>یک یا دو صفحه، به اندازهٔ پنجره</translation>
    </message>
    <message>
        <source>One page</source>
        <translation>یک صفحه</translation>
    </message>
    <message>
        <source>Two pages</source>
        <translation>دو صفحه</translation>
    </message>
</context>
<context>
    <name>SettingBar</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>Annotations</name>
    <message>
        <source>Notes</source>
        <translation>یادداشت‌ها</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>صفحهٔ %1</translation>
    </message>
    <message>
        <source>Chapter %1</source>
        <translation>فصل %1</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>نشانک</translation>
    </message>
    <message>
        <source>Highlight, %1</source>
        <translation>برجسته، %1</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>زرد</translation>
    </message>
    <message>
        <source>green</source>
        <translation>سبز</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>آبی</translation>
    </message>
    <message>
        <source>pink</source>
        <translation>صورتی</translation>
    </message>
    <message>
        <source>not found in this edition</source>
        <translation>در این ویرایش پیدا نشد</translation>
    </message>
    <message>
        <source>The notes could not be written to this file.</source>
        <translation>یادداشت‌ها در این پرونده نوشته نشدند.</translation>
    </message>
    <message>
        <source>This file could not be read.</source>
        <translation>این پرونده خوانده نشد.</translation>
    </message>
    <message>
        <source>This file is too large to be a notes file.</source>
        <translation>این پرونده بزرگ‌تر از آن است که پروندهٔ یادداشت باشد.</translation>
    </message>
    <message>
        <source>This is not a notes file of Lumelo.</source>
        <translation>این پرونده، پروندهٔ یادداشت‌های لوملو نیست.</translation>
    </message>
    <message>
        <source>This notes file was written by a newer version of Lumelo.</source>
        <translation>این پروندهٔ یادداشت را نگارش تازه‌تری از لوملو نوشته است.</translation>
    </message>
    <message>
        <source>These notes belong to another book.</source>
        <translation>این یادداشت‌ها از کتاب دیگری است.</translation>
    </message>
</context>
<context>
    <name>SelectionMenu</name>
    <message>
        <source>Yellow</source>
        <translation>زرد</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>سبز</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>آبی</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>صورتی</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>برجسته</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>گزیده</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>رونوشت</translation>
    </message>
    <message>
        <source>Colour: %1</source>
        <translation>رنگ: %1</translation>
    </message>
    <message>
        <source>Highlight in %1</source>
        <translation>برجسته با رنگ %1</translation>
    </message>
    <message>
        <source>Edit the note</source>
        <translation>ویرایش یادداشت</translation>
    </message>
    <message>
        <source>Add a note</source>
        <translation>افزودن یادداشت</translation>
    </message>
    <message>
        <source>Remove the highlight</source>
        <translation>برداشتن برجسته</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>Note</source>
        <translation>یادداشت</translation>
    </message>
    <message>
        <source>Write a note</source>
        <translation>یادداشتی بنویسید</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>نگه‌داشتن</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>NotesFileDialog</name>
    <message>
        <source>Export notes</source>
        <translation>برون‌بری یادداشت‌ها</translation>
    </message>
    <message>
        <source>Import notes</source>
        <translation>درون‌بری یادداشت‌ها</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>مارک‌داون (*.md)</translation>
    </message>
    <message>
        <source>JSON, to import later (*.json)</source>
        <translation>JSON، برای درون‌بری بعدی (*.json)</translation>
    </message>
    <message>
        <source>Notes exported as JSON (*.json)</source>
        <translation>یادداشت‌های برون‌بری‌شده به JSON (*.json)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>همهٔ پرونده‌ها (*)</translation>
    </message>
</context>
</TS>
