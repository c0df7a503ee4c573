/*
 * Builds two fixed HTML pages from one shared template, so a change of layout or colours in Page
 * reaches both.
 */
#include "server/http/GamePages.h"

namespace quill::server {
namespace {

// Title and text go into the markup unescaped, so callers must pass text that is already valid
// HTML; the two callers here pass literals.
std::string Page(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quillmoor - " + title +
           "</title></head>\n<body style=\"font-family:sans-serif;background:#3a1d5c;color:#fff;"
           "text-align:center;padding-top:3em\"><h1>Quillmoor</h1><h2 style=\"color:#ffe27a\">" +
           title + "</h2><p>" + text + "</p></body></html>\n";
}

}  // namespace

std::string RatePage() {
    return Page("Thank you for playing!",
                "Quillmoor has no store listing here yet. Your rounds, bonuses and friends "
                "keep the game going; tell a friend about it and come back for a round soon.");
}

std::string LikePage() {
    return Page("Thanks for the like!",
                "Quillmoor's news and gifts live in the game: open the inbox in the lobby "
                "to collect what your friends sent you.");
}

}  // namespace quill::server
