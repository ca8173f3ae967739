/*
 * Hands its parent to QMenu, so a given parent owns the menu.
 */
#include "ui/editor/text_document_context_menu.h"

namespace varnex::ui {

text_document_context_menu::text_document_context_menu(QWidget* parent) : QMenu(parent) {}

text_document_context_menu::~text_document_context_menu() = default;

}  // namespace varnex::ui
