// The page turns its address into the game's command line: node
// tests/web/page_arguments_test.js web/index.html
const fs = require("fs");
const assert = require("assert");

const html = fs.readFileSync(process.argv[2], "utf8");
const source = html.match(/function quillArguments[\s\S]*?\n}\n/)[0];
const QUILL_FLAGS = ["headless", "autoplay", "show-fps", "verbose"];
const quillArguments = new Function("QUILL_FLAGS", source + "return quillArguments;")(QUILL_FLAGS);
const ORIGIN = "http://127.0.0.1:8123";

const cases = [
  ["", ["--server", ORIGIN]],
  ["?autoplay=1&server=http://127.0.0.1:9000",
   ["--autoplay", "--server", "http://127.0.0.1:9000", "--headless"]],
  ["?autoplay=1&headless=1", ["--autoplay", "--headless", "--server", ORIGIN]],
  ["?show-fps=0&verbose=false", ["--server", ORIGIN]],
  ["?show-fps", ["--show-fps", "--server", ORIGIN]],
  ["?seed=7&scene=Scene_Lobby", ["--seed", "7", "--scene", "Scene_Lobby", "--server", ORIGIN]],
  ["?dev-fb-name=Ann%20B", ["--dev-fb-name", "Ann B", "--server", ORIGIN]],
  // Names that are no option spelling never reach the command line.
  ["?Bad=1&--x=2&a_b=3", ["--server", ORIGIN]],
];
let failed = 0;
for (const [search, expected] of cases) {
  try {
    assert.deepStrictEqual(quillArguments(search, ORIGIN), expected);
  } catch (e) {
    failed++;
    console.error("case " + JSON.stringify(search) + ": " + e.message);
  }
}
console.log((cases.length - failed) + " passed, " + failed + " failed");
process.exit(failed ? 1 : 0);
