/*
 * Maps Qt's standard pixmaps to the names of the project's drawings and loads the matching icon.
 * The table is the switch in glyph_file; standard_glyph_name turns its result into a QString, and
 * standard_glyph loads an icon by that name. A null pointer from the table becomes an empty string
 * and then nullopt, so the caller can tell that a pixmap has no drawing. The layout direction
 * matters only to the cases at the top of the switch, which choose between two names.
 */
#include "ui/standard_glyphs.h"

#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

// Returns a string literal, so the pointer stays valid for the program's life, or null for a
// pixmap outside the table. Names must stay within Latin-1, as standard_glyph_name decodes them
// that way.
const char* glyph_file(QStyle::StandardPixmap pixmap, bool rtl) {
  switch (pixmap) {
    // Back points against the reading direction: SP_ArrowBack gives arrow-left left to right and
    // arrow-right right to left.
    case QStyle::SP_ArrowBack:
    case QStyle::SP_FileDialogBack:
      return rtl ? "arrow-right" : "arrow-left";
    case QStyle::SP_ArrowForward:
    case QStyle::SP_CommandLink:
      return rtl ? "arrow-left" : "arrow-right";
    case QStyle::SP_ToolBarHorizontalExtensionButton:
      return rtl ? "chevrons-left" : "chevrons-right";
    // Play has a reversed drawing of its own. The skip and seek pairs below need none, as each
    // borrows its opposite's: SP_MediaSkipForward gives media-skip-backward right to left.
    case QStyle::SP_MediaPlay:
      return rtl ? "media-play-reverse" : "media-play";
    case QStyle::SP_MediaSkipForward:
      return rtl ? "media-skip-backward" : "media-skip-forward";
    case QStyle::SP_MediaSkipBackward:
      return rtl ? "media-skip-forward" : "media-skip-backward";
    case QStyle::SP_MediaSeekForward:
      return rtl ? "media-seek-backward" : "media-seek-forward";
    case QStyle::SP_MediaSeekBackward:
      return rtl ? "media-seek-forward" : "media-seek-backward";
    case QStyle::SP_TitleBarMenuButton:
      return "window-menu";
    case QStyle::SP_TitleBarMinButton:
      return "window-minimize";
    case QStyle::SP_TitleBarMaxButton:
      return "window-maximize";
    case QStyle::SP_TitleBarNormalButton:
      return "window-restore";
    case QStyle::SP_TitleBarShadeButton:
      return "up";
    case QStyle::SP_TitleBarUnshadeButton:
      return "down";
    // The No and Ignore buttons share the close glyph, while Cancel and Abort take a separate one
    // further down.
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_DockWidgetCloseButton:
    case QStyle::SP_TabCloseButton:
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_DialogNoButton:
    case QStyle::SP_DialogIgnoreButton:
    case QStyle::SP_BrowserStop:
      return "close";
    case QStyle::SP_TitleBarContextHelpButton:
    case QStyle::SP_DialogHelpButton:
    case QStyle::SP_MessageBoxQuestion:
      return "question";
    case QStyle::SP_MessageBoxInformation:
    case QStyle::SP_FileDialogInfoView:
      return "information";
    case QStyle::SP_MessageBoxWarning:
      return "warning";
    case QStyle::SP_MessageBoxCritical:
      return "critical";
    case QStyle::SP_DesktopIcon:
    case QStyle::SP_ComputerIcon:
      return "computer";
    case QStyle::SP_TrashIcon:
      return "delete-trash";
    case QStyle::SP_DriveFDIcon:
    case QStyle::SP_DriveHDIcon:
      return "drive";
    case QStyle::SP_DriveCDIcon:
    case QStyle::SP_DriveDVDIcon:
      return "disc";
    case QStyle::SP_DriveNetIcon:
      return "network-drive";
    case QStyle::SP_DirIcon:
    case QStyle::SP_DirClosedIcon:
      return "folder";
    case QStyle::SP_DirOpenIcon:
    case QStyle::SP_DialogOpenButton:
      return "folder-open";
    case QStyle::SP_DirLinkIcon:
    case QStyle::SP_DirLinkOpenIcon:
      return "folder-link";
    case QStyle::SP_FileDialogNewFolder:
      return "folder-add";
    case QStyle::SP_DirHomeIcon:
      return "home";
    case QStyle::SP_FileIcon:
      return "document";
    case QStyle::SP_FileLinkIcon:
      return "document-link";
    // Unlike the horizontal extension button, this one points down in both layout directions, so
    // rtl plays no part.
    case QStyle::SP_ToolBarVerticalExtensionButton:
      return "chevrons-down";
    case QStyle::SP_FileDialogStart:
      return "go-first";
    case QStyle::SP_FileDialogEnd:
      return "go-last";
    case QStyle::SP_FileDialogToParent:
      return "go-parent";
    case QStyle::SP_FileDialogDetailedView:
      return "view-details";
    case QStyle::SP_FileDialogContentsView:
      return "view-contents";
    case QStyle::SP_FileDialogListView:
      return "view-list";
    // These four name a fixed side, not a reading direction: right to left, SP_ArrowLeft is still
    // arrow-left, where SP_ArrowBack turns into arrow-right.
    case QStyle::SP_ArrowLeft:
      return "arrow-left";
    case QStyle::SP_ArrowRight:
      return "arrow-right";
    case QStyle::SP_ArrowUp:
      return "arrow-up";
    case QStyle::SP_ArrowDown:
      return "arrow-down";
    case QStyle::SP_DialogOkButton:
    case QStyle::SP_DialogYesButton:
      return "check";
    case QStyle::SP_DialogYesToAllButton:
      return "done-all";
    case QStyle::SP_DialogNoToAllButton:
      return "remove-done";
    case QStyle::SP_DialogApplyButton:
      return "apply";
    case QStyle::SP_DialogCancelButton:
    case QStyle::SP_DialogAbortButton:
      return "cancel";
    case QStyle::SP_DialogSaveButton:
    case QStyle::SP_DialogSaveAllButton:
      return "save";
    case QStyle::SP_DialogDiscardButton:
    case QStyle::SP_LineEditClearButton:
      return "delete";
    case QStyle::SP_DialogResetButton:
    case QStyle::SP_RestoreDefaultsButton:
      return "reset";
    case QStyle::SP_DialogRetryButton:
    case QStyle::SP_BrowserReload:
      return "reload";
    case QStyle::SP_MediaStop:
      return "media-stop";
    case QStyle::SP_MediaPause:
      return "media-pause";
    case QStyle::SP_MediaVolume:
      return "media-volume";
    case QStyle::SP_MediaVolumeMuted:
      return "media-volume-muted";
    // A value without a case of its own, such as one that a later Qt adds, ends here too and gives
    // no drawing.
    default:
      return nullptr;  // the shield has no image on this platform either
  }
}

}  // namespace

QString standard_glyph_name(QStyle::StandardPixmap pixmap, Qt::LayoutDirection direction) {
  const char* file = glyph_file(pixmap, direction == Qt::RightToLeft);
  return file ? QString::fromLatin1(file) : QString();
}

std::optional<QIcon> standard_glyph(QStyle::StandardPixmap pixmap, Qt::LayoutDirection direction) {
  const QString name = standard_glyph_name(pixmap, direction);
  // Stops here so that load_icon is not asked for an empty name.
  if (name.isEmpty()) return std::nullopt;
  return load_icon(name);
}

}  // namespace varnex::ui
