<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BookPopup</name>
    <message>
        <source>Open this address in your browser?</source>
        <translation>Open this address in your browser?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>BookSession</name>
    <message>
        <source>The book could not be downloaded. Check your internet connection and try again.</source>
        <translation>The book could not be downloaded. Check your internet connection and try again.</translation>
    </message>
    <message>
        <source>The download link has expired. Try again, or open the book again from your library.</source>
        <translation>The download link has expired. Try again, or open the book again from your library.</translation>
    </message>
    <message>
        <source>The book file changed on the server while it was downloading. Try again to download it anew.</source>
        <translation>The book file changed on the server while it was downloading. Try again to download it anew.</translation>
    </message>
    <message>
        <source>This file is not a book that can be read here.</source>
        <translation>This file is not a book that can be read here.</translation>
    </message>
    <message>
        <source>This book is protected by a password and can&apos;t be opened here.</source>
        <translation>This book is protected by a password and can&apos;t be opened here.</translation>
    </message>
    <message>
        <source>The book file is damaged or incomplete. Try again, or download the book anew from your library.</source>
        <translation>The book file is damaged or incomplete. Try again, or download the book anew from your library.</translation>
    </message>
    <message>
        <source>The book could not be opened. Try again; if it keeps failing, open it again from your library.</source>
        <translation>The book could not be opened. Try again; if it keeps failing, open it again from your library.</translation>
    </message>
    <message>
        <source>Opening the book was cancelled.</source>
        <translation>Opening the book was cancelled.</translation>
    </message>
    <message>
        <source>The book file can&apos;t be opened. It may have been moved or deleted.</source>
        <translation>The book file can&apos;t be opened. It may have been moved or deleted.</translation>
    </message>
    <message>
        <source>The copy of this book on this computer was damaged and has been removed. Connect to the internet to download it again.</source>
        <translation>The copy of this book on this computer was damaged and has been removed. Connect to the internet to download it again.</translation>
    </message>
</context>
<context>
    <name>CreatorText</name>
    <message>
        <source>Lumelo team</source>
        <translation>Lumelo team</translation>
    </message>
</context>
<context>
    <name>FeedbackButton</name>
    <message>
        <source>Give a feedback</source>
        <translation>Give a feedback</translation>
    </message>
    <message>
        <source>Your feedback helps us to shape the future of this app.</source>
        <translation>Your feedback helps us to shape the future of this app.</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>My library</source>
        <translation>My library</translation>
    </message>
    <message>
        <source>Reading books</source>
        <translation>Reading books</translation>
    </message>
    <message>
        <source>Signing in</source>
        <translation>Signing in</translation>
    </message>
    <message>
        <source>Something else</source>
        <translation>Something else</translation>
    </message>
    <message>
        <source>What is it about?</source>
        <translation>What is it about?</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>Your feedback</translation>
    </message>
</context>
<context>
    <name>GoToPage</name>
    <message>
        <source>Type a page number from %1 to %2.</source>
        <translation>Type a page number from %1 to %2.</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>Go to page</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>Page number</translation>
    </message>
</context>
<context>
    <name>HalfPage</name>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>HelpButton</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Need help?
Contact us with following bridges</source>
        <translation>Need help?
Contact us with following bridges</translation>
    </message>
    <message>
        <source>Tel:</source>
        <translation>Tel:</translation>
    </message>
    <message>
        <source>Bale</source>
        <translation>Bale</translation>
    </message>
    <message>
        <source>Eitaa</source>
        <translation>Eitaa</translation>
    </message>
    <message>
        <source>Social Media:</source>
        <translation>Social Media:</translation>
    </message>
    <message>
        <source>Telegram</source>
        <translation>Telegram</translation>
    </message>
    <message>
        <source>WhatsApp</source>
        <translation>WhatsApp</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>The shop&apos;s address</source>
        <translation>The shop&apos;s address</translation>
    </message>
    <message>
        <source>No web browser could be started. Open the shop at this address:</source>
        <translation>No web browser could be started. Open the shop at this address:</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>%1, by %2</source>
        <translation>%1, by %2</translation>
    </message>
    <message>
        <source>Sort and filter the shelves</source>
        <translation>Sort and filter the shelves</translation>
    </message>
    <message>
        <source>No books in this format</source>
        <translation>No books in this format</translation>
    </message>
    <message>
        <source>Recently read</source>
        <translation>Recently read</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Library order</source>
        <translation>Library order</translation>
    </message>
    <message>
        <source>All formats</source>
        <translation>All formats</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Sort by:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Show:</translation>
    </message>
    <message>
        <source>Continue reading</source>
        <translation>Continue reading</translation>
    </message>
    <message>
        <source>%1% read</source>
        <translation>%1% read</translation>
    </message>
    <message>
        <source>Your books</source>
        <translation>Your books</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Opened files</source>
        <translation>Opened files</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>Open %1</translation>
    </message>
    <message>
        <source>Open a book from this computer (Ctrl+O)</source>
        <translation>Open a book from this computer (Ctrl+O)</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>to</source>
        <translation>to</translation>
    </message>
    <message>
        <source>کتاب دیجیتال PDF (نسخه دوم)</source>
        <translation>PDF Digital Book (second version)</translation>
    </message>
    <message>
        <source>کتاب دیجیتال EPUB (نسخه دوم)</source>
        <translation>EPUB Digital Book (second version)</translation>
    </message>
    <message>
        <source>Search in your library...</source>
        <translation>Search in your library...</translation>
    </message>
    <message>
        <source>Loading book list...</source>
        <translation>Loading book list...</translation>
    </message>
    <message>
        <source>Operation cancelled</source>
        <translation>Operation cancelled</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Failed to get book data [%1]</source>
        <translation>Failed to get book data [%1]</translation>
    </message>
    <message>
        <source>کتاب دیجیتال PDF</source>
        <translation>PDF Digital Book</translation>
    </message>
    <message>
        <source>کتاب دیجیتال EPUB</source>
        <translation>EPUB Digital Book</translation>
    </message>
    <message>
        <source>در حال حاضر هیچ یک از قالبهای این کتاب توسط برنامه دسکتاپ پشتیبانی نمیشود. 
به کتابخوان نسخه موبایل مراجعه کنید</source>
        <translation>None of the formats of this book are supported by the desktop application.
Refer to the mobile version of the book reader</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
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
        <translation>Auto</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation>Check for update</translation>
    </message>
    <message>
        <source>Shop</source>
        <translation>Shop</translation>
    </message>
    <message>
        <source>Remove this computer&apos;s copies</source>
        <translation>Remove this computer&apos;s copies</translation>
    </message>
    <message>
        <source>Offline: these are the books kept on this computer.</source>
        <translation>Offline: these are the books kept on this computer.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Nothing found</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>On this computer</source>
        <translation>On this computer</translation>
    </message>
    <message>
        <source>Remove from this computer</source>
        <translation>Remove from this computer</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Cancel download</source>
        <translation>Cancel download</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>More for this book</source>
        <translation>More for this book</translation>
    </message>
    <message>
        <source>Menu key or Shift+F10</source>
        <translation>Menu key or Shift+F10</translation>
    </message>
    <message>
        <source>More for this book (menu key or Shift+F10)</source>
        <translation>More for this book (menu key or Shift+F10)</translation>
    </message>
    <message>
        <source>Which format should be kept on this computer?</source>
        <translation>Which format should be kept on this computer?</translation>
    </message>
    <message>
        <source>Download %1</source>
        <translation>Download %1</translation>
    </message>
    <message>
        <source>Download for later, without opening</source>
        <translation>Download for later, without opening</translation>
    </message>
    <message>
        <source>Space for books on this computer:</source>
        <translation>Space for books on this computer:</translation>
    </message>
    <message>
        <source>Default: 2 GB or 10% of the free space, whichever is smaller (now %1). The books read longest ago go first, never the open one.</source>
        <translation>Default: 2 GB or 10% of the free space, whichever is smaller (now %1). The books read longest ago go first, never the open one.</translation>
    </message>
    <message>
        <source>The books on this computer take %1 now.</source>
        <translation>The books on this computer take %1 now.</translation>
    </message>
    <message>
        <source>No books are kept on this computer now.</source>
        <translation>No books are kept on this computer now.</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>HttpRequestWorker</name>
    <message>
        <source>The server did not answer in time</source>
        <translation>The server did not answer in time</translation>
    </message>
    <message>
        <source>The server&apos;s answer is larger than %1 bytes</source>
        <translation>The server&apos;s answer is larger than %1 bytes</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>No account has this mobile number. Check it, or sign up in the shop.</source>
        <translation>No account has this mobile number. Check it, or sign up in the shop.</translation>
    </message>
    <message>
        <source>No account has this e-mail address. Check it, or sign up in the shop.</source>
        <translation>No account has this e-mail address. Check it, or sign up in the shop.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Just a moment</source>
        <translation>Just a moment</translation>
    </message>
    <message>
        <source>Submitting to server</source>
        <translation>Submitting to server</translation>
    </message>
    <message>
        <source>Can&apos;t communicate to the server (%1)</source>
        <translation>Can&apos;t communicate to the server (%1)</translation>
    </message>
    <message>
        <source>Reached to the limit of sending verify code. (FKQ%1LKP91)</source>
        <translation>Reached to the limit of sending verify code. (FKQ%1LKP91)</translation>
    </message>
    <message>
        <source>An error occurred (FKQ%1LKP97)</source>
        <translation>An error occurred (FKQ%1LKP97)</translation>
    </message>
    <message>
        <source>The verify code is invalid or expired. Try again later (FKQ%1LKP72)</source>
        <translation>The verify code is invalid or expired. Try again later (FKQ%1LKP72)</translation>
    </message>
    <message>
        <source>An error occurred (FKQ%1LKP78)</source>
        <translation>An error occurred (FKQ%1LKP78)</translation>
    </message>
</context>
<context>
    <name>LoginPanel</name>
    <message>
        <source>This is not an e-mail address</source>
        <translation>This is not an e-mail address</translation>
    </message>
    <message>
        <source>Add the domain after the @, like %1</source>
        <translation>Add the domain after the @, like %1</translation>
    </message>
    <message>
        <source>An e-mail address has an @, like %1</source>
        <translation>An e-mail address has an @, like %1</translation>
    </message>
    <message>
        <source>Enter your e-mail address</source>
        <translation>Enter your e-mail address</translation>
    </message>
    <message>
        <source>A mobile number has 11 digits, like %1</source>
        <translation>A mobile number has 11 digits, like %1</translation>
    </message>
    <message>
        <source>A mobile number has only digits</source>
        <translation>A mobile number has only digits</translation>
    </message>
    <message>
        <source>Enter your mobile number</source>
        <translation>Enter your mobile number</translation>
    </message>
    <message>
        <source>Login by Mobile</source>
        <translation>Login by Mobile</translation>
    </message>
    <message>
        <source>Login by Email</source>
        <translation>Login by Email</translation>
    </message>
    <message>
        <source>Please enter your mobile number</source>
        <translation>Please enter your mobile number</translation>
    </message>
    <message>
        <source>Please enter your email address</source>
        <translation>Please enter your email address</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Write a note</source>
        <translation>Write a note</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OperationViewer</name>
    <message>
        <source>Getting data...</source>
        <translation>Getting data...</translation>
    </message>
    <message>
        <source>Problem on opening book [%1]</source>
        <translation>Problem on opening book [%1]</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>Reader</name>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Reading settings</source>
        <translation>Reading settings</translation>
    </message>
    <message>
        <source>Select text</source>
        <translation>Select text</translation>
    </message>
    <message>
        <source>Remove bookmark</source>
        <translation>Remove bookmark</translation>
    </message>
    <message>
        <source>Bookmark this page</source>
        <translation>Bookmark this page</translation>
    </message>
</context>
<context>
    <name>ReaderBase</name>
    <message>
        <source>Normal paper</source>
        <translation>Normal paper</translation>
    </message>
    <message>
        <source>Sepia paper</source>
        <translation>Sepia paper</translation>
    </message>
    <message>
        <source>Night paper</source>
        <translation>Night paper</translation>
    </message>
    <message>
        <source>This book can&apos;t be opened: %1</source>
        <translation>This book can&apos;t be opened: %1</translation>
    </message>
    <message>
        <source>This book can&apos;t be opened.</source>
        <translation>This book can&apos;t be opened.</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
</context>
<context>
    <name>ReaderM2</name>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>Go to page</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>Table of contents</source>
        <translation>Table of contents</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Select text</source>
        <translation>Select text</translation>
    </message>
    <message>
        <source>Remove the bookmark</source>
        <translation>Remove the bookmark</translation>
    </message>
    <message>
        <source>Bookmark this page</source>
        <translation>Bookmark this page</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Search in the book</source>
        <translation>Search in the book</translation>
    </message>
</context>
<context>
    <name>ToCView</name>
    <message>
        <source>Close the contents</source>
        <translation>Close the contents</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Notes and bookmarks</source>
        <translation>Notes and bookmarks</translation>
    </message>
    <message>
        <source>Export notes…</source>
        <translation>Export notes…</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>Import notes</source>
        <translation>Import notes</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Chapter %1</source>
        <translation>Chapter %1</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Bookmark</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>not found in this edition</source>
        <translation>not found in this edition</translation>
    </message>
    <message>
        <source>No highlights or bookmarks yet. Select text to highlight it; Ctrl+D bookmarks the page.</source>
        <translation>No highlights or bookmarks yet. Select text to highlight it; Ctrl+D bookmarks the page.</translation>
    </message>
</context>
<context>
    <name>TwoPage</name>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Go to page</source>
        <translation>Go to page</translation>
    </message>
    <message>
        <source>Table of contents</source>
        <translation>Table of contents</translation>
    </message>
</context>
<context>
    <name>VerifyPanel</name>
    <message>
        <source>Enter sent code to the &lt;b&gt;%1&lt;/b&gt;</source>
        <translation>Enter sent code to the &lt;b&gt;%1&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>VersionView</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Update to %1</source>
        <translation>Update to %1</translation>
    </message>
</context>
<context>
    <name>WaitingIndicator</name>
    <message>
        <source>Connecting to server</source>
        <translation>Connecting to server</translation>
    </message>
</context>
<context>
    <name>WelcomeAnimation</name>
    <message>
        <source>Welcome</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>to</source>
        <translation>to</translation>
    </message>
    <message>
        <source>lumelo</source>
        <translation>lumelo</translation>
    </message>
</context>
<context>
    <name>lumelo::QuickDownload</name>
    <message>
        <source>The address is not a valid HTTP address: %1</source>
        <translation>The address is not a valid HTTP address: %1</translation>
    </message>
    <message>
        <source>The destination is not a local file: %1</source>
        <translation>The destination is not a local file: %1</translation>
    </message>
    <message>
        <source>The destination already exists: %1</source>
        <translation>The destination already exists: %1</translation>
    </message>
    <message>
        <source>The server answered %1</source>
        <translation>The server answered %1</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>The server did not answer in time</translation>
    </message>
    <message>
        <source>The file is larger than %1 bytes</source>
        <translation>The file is larger than %1 bytes</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The file &quot;%1&quot; was not found. It may have been moved or deleted.</source>
        <translation>The file &quot;%1&quot; was not found. It may have been moved or deleted.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a book file.</source>
        <translation>&quot;%1&quot; is a folder, not a book file.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; can't be read. Check that you may open it.</source>
        <translation>The file &quot;%1&quot; can't be read. Check that you may open it.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is empty.</source>
        <translation>The file &quot;%1&quot; is empty.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a PDF or EPUB book.</source>
        <translation>The file &quot;%1&quot; is not a PDF or EPUB book.</translation>
    </message>
    <message>
        <source>Only book files and https or http addresses can be opened.</source>
        <translation>Only book files and https or http addresses can be opened.</translation>
    </message>
    <message>
        <source>Lumelo</source>
        <translation>Lumelo</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
</context>
<context>
    <name>BookFileDialog</name>
    <message>
        <source>Open a book</source>
        <translation>Open a book</translation>
    </message>
    <message>
        <source>Books (*.pdf *.epub *.zel)</source>
        <translation>Books (*.pdf *.epub *.zel)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>StoreMessage</name>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>SearchBox</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>WindowFrame</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
</context>
<context>
    <name>Avatar</name>
    <message>
        <source>Load the picture again</source>
        <translation>Load the picture again</translation>
    </message>
</context>
<context>
    <name>FontSettingBar</name>
    <message>
        <source>Font size</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>Tight line spacing</source>
        <translation>Tight line spacing</translation>
    </message>
    <message>
        <source>Normal line spacing</source>
        <translation>Normal line spacing</translation>
    </message>
    <message>
        <source>Loose line spacing</source>
        <translation>Loose line spacing</translation>
    </message>
    <message>
        <source>Narrow margins</source>
        <translation>Narrow margins</translation>
    </message>
    <message>
        <source>Normal margins</source>
        <translation>Normal margins</translation>
    </message>
    <message>
        <source>Wide margins</source>
        <translation>Wide margins</translation>
    </message>
    <message>
        <source>Lines aligned at their start</source>
        <translation>Lines aligned at their start</translation>
    </message>
    <message>
        <source>Justified lines</source>
        <translation>Justified lines</translation>
    </message>
    <message>
        <source>One page or two, as the window allows</source>
        <translation>One page or two, as the window allows</translation>
    </message>
    <message>
        <source>One page</source>
        <translation>One page</translation>
    </message>
    <message>
        <source>Two pages</source>
        <translation>Two pages</translation>
    </message>
</context>
<context>
    <name>SettingBar</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Annotations</name>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Chapter %1</source>
        <translation>Chapter %1</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Bookmark</translation>
    </message>
    <message>
        <source>Highlight, %1</source>
        <translation>Highlight, %1</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>green</source>
        <translation>green</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>blue</translation>
    </message>
    <message>
        <source>pink</source>
        <translation>pink</translation>
    </message>
    <message>
        <source>not found in this edition</source>
        <translation>not found in this edition</translation>
    </message>
    <message>
        <source>The notes could not be written to this file.</source>
        <translation>The notes could not be written to this file.</translation>
    </message>
    <message>
        <source>This file could not be read.</source>
        <translation>This file could not be read.</translation>
    </message>
    <message>
        <source>This file is too large to be a notes file.</source>
        <translation>This file is too large to be a notes file.</translation>
    </message>
    <message>
        <source>This is not a notes file of Lumelo.</source>
        <translation>This is not a notes file of Lumelo.</translation>
    </message>
    <message>
        <source>This notes file was written by a newer version of Lumelo.</source>
        <translation>This notes file was written by a newer version of Lumelo.</translation>
    </message>
    <message>
        <source>These notes belong to another book.</source>
        <translation>These notes belong to another book.</translation>
    </message>
</context>
<context>
    <name>SelectionMenu</name>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Colour: %1</source>
        <translation>Colour: %1</translation>
    </message>
    <message>
        <source>Highlight in %1</source>
        <translation>Highlight in %1</translation>
    </message>
    <message>
        <source>Edit the note</source>
        <translation>Edit the note</translation>
    </message>
    <message>
        <source>Add a note</source>
        <translation>Add a note</translation>
    </message>
    <message>
        <source>Remove the highlight</source>
        <translation>Remove the highlight</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Write a note</source>
        <translation>Write a note</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>NotesFileDialog</name>
    <message>
        <source>Export notes</source>
        <translation>Export notes</translation>
    </message>
    <message>
        <source>Import notes</source>
        <translation>Import notes</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>JSON, to import later (*.json)</source>
        <translation>JSON, to import later (*.json)</translation>
    </message>
    <message>
        <source>Notes exported as JSON (*.json)</source>
        <translation>Notes exported as JSON (*.json)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
</TS>
