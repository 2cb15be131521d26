import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15 as Controls
import Styles 1.0
import QmlComponents 1.0
import QmlComponents.Composed 1.0 as Composed
import QmlInternalPages 1.0

Window {
    id: window

    readonly property bool rtl: galleryRtl
    // The gallery's own texts: English or Persian.
    function t(en, fa) { return rtl ? fa : en }

    width: 1500
    height: 1220
    visible: true
    title: "Lumelo UI kit"

    PageBase {
        id: page
        anchors.fill: parent
        LayoutMirroring.enabled: window.rtl
        LayoutMirroring.childrenInherit: true

        Flow {
            id: flow
            anchors { fill: parent; margins: 16 }
            spacing: 12

            GalleryCell {
                title: "ButtonBase / PrimaryButton / SecondaryButton: normal, hover, press, checked"
                Column {
                    spacing: 10
                    Row {
                        spacing: 10
                        Repeater {
                            model: ["normal", "hover", "press"]
                            PrimaryButton {
                                text: window.t("Sign in", "ورود")
                                Component.onCompleted: state = modelData
                            }
                        }
                        PrimaryButton { sizeType: PrimaryButton.Small; text: window.t("Small", "کوچک") }
                        PrimaryButton { enabled: false; opacity: 0.5; text: window.t("Disabled", "غیرفعال") }
                    }
                    Row {
                        spacing: 10
                        Repeater {
                            model: ["normal", "hover", "press"]
                            SecondaryButton {
                                text: window.t("Cancel", "انصراف")
                                Component.onCompleted: state = modelData
                            }
                        }
                        SecondaryButton { sizeType: PrimaryButton.Small; text: window.t("Small", "کوچک") }
                    }
                    Row {
                        spacing: 10
                        ButtonBase { rtl: window.rtl; text: window.t("Shop", "فروشگاه"); icon: "\uf54e"; buttonPalette: Style.activePalette.iconBtn }
                        ButtonBase {
                            rtl: window.rtl
                            togglable: true
                            checked: true
                            text: window.t("Off", "خاموش")
                            checkedText: window.t("On (checked)", "روشن (انتخاب‌شده)")
                            buttonPalette: Style.activePalette.tocPalette
                        }
                        ButtonBase { rtl: window.rtl; text: window.t("Default", "پیش‌فرض") }
                    }
                }
            }

            GalleryCell {
                title: "IconButton / ImageButton"
                Row {
                    spacing: 10
                    IconButton {}
                    IconButton { icon: "\uf0c9" }
                    IconButton { icon: "\uf013"; Component.onCompleted: state = "hover" }
                    IconButton { icon: "\uf021"; Component.onCompleted: state = "press" }
                    IconButton { icon: window.rtl ? "\uf053" : "\uf054"; radius: height / 2 }
                    ImageButton { icon: "qrc:/gallery/book.svg"; iconSize: 24 }
                    ImageButton { icon: "qrc:/gallery/book.svg"; iconSize: 24; textColor: Style.activePalette.primary }
                }
            }

            GalleryCell {
                title: "Icon: the glyph table (Font Awesome 5 Free)"
                Grid {
                    columns: 12
                    spacing: 10
                    Repeater {
                        model: Object.keys(Style.glyphs)
                        Icon { width: 24; height: 24; icon: modelData; font.pixelSize: 20 }
                    }
                }
            }

            GalleryCell {
                title: "BodyText / SmallText"
                Column {
                    spacing: 6
                    width: 420
                    BodyText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: window.t("Your books, on every shelf. The reader opens a book while it is still downloading.",
                                       "کتاب‌های شما، روی هر قفسه. کتاب‌خوان، کتاب را هنگام دریافت باز می‌کند.")
                    }
                    SmallText {
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        text: window.t("Version 2.0.0.8 - 128 books", "نسخهٔ ۲٫۰٫۰٫۸ - ۱۲۸ کتاب")
                    }
                }
            }

            GalleryCell {
                title: "TextBox: placeholder, text, focused / SearchBox / TextArea"
                Column {
                    spacing: 10
                    TextBox { width: 280; rtl: window.rtl; icon: "\uf3ce"; placeholderText: window.t("Mobile number", "شماره موبایل") }
                    TextBox { width: 280; rtl: window.rtl; icon: "\uf0e0"; text: window.t("reader@example.com", "کتاب‌خوان") }
                    TextBox {
                        id: focusedBox
                        width: 280
                        rtl: window.rtl
                        text: window.t("Focused", "فعال")
                        Component.onCompleted: forceActiveFocus()
                    }
                    SearchBox { width: 280; rtl: window.rtl; icon: ""; placeholderText: window.t("Search your library", "جستجو در کتابخانه") }
                    TextArea {
                        width: 280
                        height: 80
                        rtl: window.rtl
                        text: window.t("A text area wraps its words over several lines of text.",
                                       "ناحیهٔ متن، واژه‌ها را در چند خط می‌شکند و ادامه می‌دهد.")
                    }
                }
            }

            GalleryCell {
                title: "Avatar: picture, none (reload)"
                Row {
                    spacing: 16
                    Avatar { width: 64; height: 64; source: "qrc:/gallery/book.svg" }
                    Avatar { width: 64; height: 64 }
                }
            }

            GalleryCell {
                title: "Tab / TabBar"
                TabBar {
                    width: 320
                    Tab { text: window.t("Library", "کتابخانه") }
                    Tab { text: window.t("Reading", "در حال خواندن") }
                    Tab { text: window.t("Done", "خوانده‌شده") }
                }
            }

            GalleryCell {
                title: "WaitingIndicator / NumberPicker"
                Row {
                    spacing: 24
                    WaitingIndicator { anchors.verticalCenter: parent.verticalCenter }
                    Composed.WaitingIndicator { anchors.verticalCenter: parent.verticalCenter; rtl: window.rtl; title: window.t("Connecting to server", "در حال اتصال به سرور") }
                    NumberPicker { rtl: window.rtl; from: 12; to: 26; stepSize: 2; value: 16; suffix: "px" }
                }
            }

            GalleryCell {
                title: "OperationViewer: processing-cancellable, fail, success"
                Row {
                    spacing: 12
                    Composed.OperationViewer {
                        width: 200; height: 150; rtl: window.rtl
                        title: window.t("Getting data...", "در حال دریافت...")
                    }
                    Composed.OperationViewer {
                        width: 260; height: 150; rtl: window.rtl
                        operationState: Composed.OperationViewer.Fail
                        errMessage: window.t("Problem on opening book [123]", "مشکل در باز کردن کتاب [۱۲۳]")
                    }
                    Composed.OperationViewer {
                        width: 120; height: 150
                        operationState: Composed.OperationViewer.Success
                    }
                }
            }

            GalleryCell {
                title: "VersionView: checking, update / HelpButton / AutoIconButton"
                Row {
                    spacing: 16
                    Composed.VersionView { anchors.verticalCenter: parent.verticalCenter; rtl: window.rtl; version: "2.0.0.8"; checking: true; updateVersion: "2.1.0" }
                    Composed.HelpButton { anchors.verticalCenter: parent.verticalCenter; rtl: window.rtl }
                    Composed.AutoIconButton { id: autoButton; anchors.verticalCenter: parent.verticalCenter; icon: "\uf00d"; duration: 4000; Component.onCompleted: { reset(); pauseLater.start() } }
                    Timer { id: pauseLater; interval: 2000; onTriggered: autoButton.pause() }
                }
            }

            GalleryCell {
                title: "FeedbackButton"
                Composed.FeedbackButton { rtl: window.rtl }
            }

            GalleryCell {
                title: "TreeView (first node expanded)"
                Composed.TreeView {
                    width: 300
                    height: 170
                    rtl: window.rtl
                    model: galleryContents
                    delegate: ButtonBase {
                        width: parent ? parent.width : 0
                        height: 34
                        radius: 0
                        rtl: window.rtl
                        buttonPalette: Style.activePalette.tocPalette
                        icon: expanded ? "\uf0d7" : (window.rtl ? "\uf0d9" : "\uf0da")
                        text: model.title
                        Component.onCompleted: if (index === 0 && model.title.indexOf("1") >= 0 || model.title.indexOf("۱") >= 0) expand()
                    }
                }
            }

            GalleryCell {
                title: "DangleDialog (corner 1)"
                Item {
                    id: dangleHost
                    width: 380
                    height: 170
                    DangleDialog {
                        id: dangle
                        parentPage: dangleHost
                        modal: false
                        closePolicy: Controls.Popup.NoAutoClose
                        posX: window.rtl ? dangleHost.width - width : 0
                        posY: 0
                        dangleCorner: window.rtl ? 2 : 1
                        BodyText { text: window.t("Need help?\nContact us with following bridges", "کمک می‌خواهید؟\nاز این راه‌ها با ما تماس بگیرید") }
                        Component.onCompleted: open()
                    }
                }
            }

            GalleryCell {
                title: "Dialog"
                Item {
                    id: dialogHost
                    width: 300
                    height: 150
                    Dialog {
                        parent: dialogHost
                        anchors.centerIn: undefined
                        x: 0
                        y: 0
                        width: 300
                        modal: false
                        closePolicy: Controls.Popup.NoAutoClose
                        color: Style.activePalette.white
                        Column {
                            spacing: 12
                            // Popups do not inherit the page's mirroring.
                            LayoutMirroring.enabled: window.rtl
                            LayoutMirroring.childrenInherit: true
                            BodyText { text: window.t("Sign out of your account?", "از حساب خود خارج می‌شوید؟"); color: Style.activePalette.bodyText }
                            Row {
                                spacing: 10
                                PrimaryButton { sizeType: PrimaryButton.Small; text: window.t("Sign out", "خروج") }
                                SecondaryButton { sizeType: PrimaryButton.Small; text: window.t("Cancel", "انصراف") }
                            }
                        }
                        Component.onCompleted: open()
                    }
                }
            }
        }
    }
}
