// tavrin-cli lsp: a language server for quests, so that an author's editor shows the
// checker's findings, jumps to labels, completes and renames them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin::cli {

// Serves one client over the streams until it sends "exit" or its input ends. Returns the
// exit code: 0 after the client asked for a shutdown, 1 otherwise.
int ServeLanguage(std::istream& in, std::ostream& out);

// "lsp [--stdio]": serves over standard input and output.
int RunLsp(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace tavrin::cli
