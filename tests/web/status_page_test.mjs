// The status page in a real browser (Debian's chromium, headless): quorlax-cli watch serves it
// with the API on, against quorlax-sim on loopback. The page must refuse a wrong token, show the
// machine and the queue once given the right one, follow a dropped file while it is worked, and
// pause, resume and cancel it with its buttons, in both languages.
//
//   node status_page_test.mjs BUILD_DIR FIXTURE_PLT OUT_DIR
//
// Exits 77 (skipped) when chromium or playwright-core is missing.

import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

const SKIP = 77;
const [buildDir, fixture, outDir] = process.argv.slice(2);
if (!buildDir || !fixture || !outDir) {
  console.error("usage: status_page_test.mjs BUILD_DIR FIXTURE_PLT OUT_DIR");
  process.exit(2);
}
const chromiumPath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));
if (!chromiumPath) {
  console.log("SKIP: no chromium (apt-get install chromium)");
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.log("SKIP: no playwright-core (npm ci in tests/web)");
  process.exit(SKIP);
}

const children = [];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quorlax-web-"));
function cleanUp() {
  for (const c of children) if (c.exitCode === null) c.kill("SIGKILL");
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.on("exit", cleanUp);

function fail(message) {
  console.error("FAIL: " + message);
  for (const c of children) console.error(`--- ${c.label} output ---\n${c.output}`);
  process.exit(1);
}

// A started program whose output is kept, with a wait for a line matching a pattern.
function start(label, argv, env) {
  const child = spawn(argv[0], argv.slice(1), { env: { ...process.env, ...env } });
  child.label = label;
  child.output = "";
  const grab = (d) => { child.output += d.toString(); };
  child.stdout.on("data", grab);
  child.stderr.on("data", grab);
  children.push(child);
  return child;
}
async function waitFor(what, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) fail("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}
function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const app = path.join(scratch, "app");
const hot = path.join(scratch, "hot");
const records = path.join(scratch, "records");
for (const d of [app, hot, records, outDir]) fs.mkdirSync(d, { recursive: true });
const httpPort = await freePort();
fs.writeFileSync(path.join(app, "http.ini"),
                 `[Http]\nEnabled=1\nPort=${httpPort}\nRequestsPerMinute=100000\n`);

// A slow machine, so that the page sees the job while it runs.
const sim = start("quorlax-sim", [path.join(buildDir, "bin/quorlax-sim"), "--port", "0",
                                  "--record-dir", records, "--startup-ms", "0", "--job-rate", "300",
                                  "--confirm-ms", "0"], {});
const simPort = await waitFor("the simulator's port",
                              () => (/listening on 127\.0\.0\.1:([0-9]+)\n/.exec(sim.output) || [])[1]);
const watch = start("quorlax-cli watch",
                    [path.join(buildDir, "bin/quorlax-cli"), "watch", hot, "--net", `127.0.0.1:${simPort}`],
                    { QUORLAX_APPDIR: app + "/", QUORLAX_LOOPBACK_ONLY: "1" });
await waitFor("the status page", () => /status page on http:\/\/127\.0\.0\.1:[0-9]+\//.test(watch.output));
await waitFor("the link", () => /link up/.test(watch.output));
const token = fs.readFileSync(path.join(app, "http-token"), "utf8").slice(0, 64);
const url = `http://127.0.0.1:${httpPort}/`;

async function api(p) {
  const r = await fetch(url + p.replace(/^\//, ""), { headers: { Authorization: "Bearer " + token } });
  return r.json();
}

const browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
                                        args: ["--no-sandbox"] });
try {
  // English: the whole path of a job.
  const en = await browser.newContext({ locale: "en-US", viewport: { width: 1000, height: 700 } });
  const page = await en.newPage();
  page.on("dialog", (d) => d.accept());
  await page.goto(url);
  await page.waitForSelector("#login:not([hidden])");
  if (await page.isVisible("#main")) fail("the queue shows before a token is given");

  await page.fill("#token", "0".repeat(64));
  await page.click("#login button[type=submit]");
  const refused = await waitFor("the refusal", async () => await page.textContent("#error"));
  if (refused !== "The token was not accepted.") fail("wrong token answered with: " + refused);
  if (await page.isVisible("#main")) fail("a wrong token showed the queue");

  await page.fill("#token", token);
  await page.click("#login button[type=submit]");
  await page.waitForSelector("#main:not([hidden])");
  const auto = await page.textContent("#auto");
  if (!/automatic work (on|off)/.test(auto)) fail("automatic work not shown: " + auto);
  const stored = await page.evaluate(() => location.href + document.body.innerText);
  if (stored.includes(token)) fail("the token shows in the page or its address");

  fs.copyFileSync(fixture, path.join(hot, "web.plt"));
  await waitFor("the job on the page",
                async () => /Working web\.plt/.test(await page.textContent("#worked")), 20000);
  await page.waitForSelector("#pages tr.worked");
  const row = await page.textContent("#pages tr.worked");
  if (!row.includes("web.plt")) fail("the worked row does not name the file: " + row);
  await page.screenshot({ path: path.join(outDir, "status_page_en.png"), fullPage: true });

  await page.click("button[data-act=pause]");
  await waitFor("the pause", async () => (await api("/api/status")).machineState === 13);
  await page.click("button[data-act=resume]");
  await waitFor("the resume", async () => (await api("/api/status")).machineState === 12);
  await page.click("button[data-act=cancel]");
  await waitFor("the cancel", () => /cancelled web\.plt/.test(watch.output), 20000);
  await waitFor("the emptied queue", async () => (await page.$$("#pages tr")).length === 0);
  await waitFor("the idle line",
                async () => (await page.textContent("#worked")) === "No page is being worked.");

  await page.click("#forget");
  await page.waitForSelector("#login:not([hidden])");
  if (await page.evaluate(() => localStorage.getItem("quorlax.token")) !== null) {
    fail("the forgotten token is still kept");
  }
  await en.close();

  // Chinese: a Chinese browser gets the page in Chinese.
  const zh = await browser.newContext({ locale: "zh-CN", viewport: { width: 1000, height: 700 } });
  const zpage = await zh.newPage();
  await zpage.goto(url);
  await zpage.waitForSelector("#login:not([hidden])");
  if ((await zpage.textContent("#login button")) !== "使用") fail("the login button is not in Chinese");
  await zpage.fill("#token", token);
  await zpage.click("#login button[type=submit]");
  await zpage.waitForSelector("#main:not([hidden])");
  const heading = await zpage.textContent("h2[data-t=queue]");
  if (heading !== "任务列表") fail("the queue heading is not in Chinese: " + heading);
  const idle = await zpage.textContent("#worked");
  if (idle !== "没有正在加工的页。") fail("the idle line is not in Chinese: " + idle);
  await zpage.screenshot({ path: path.join(outDir, "status_page_zh.png"), fullPage: true });
  await zh.close();
} finally {
  await browser.close();
}

watch.kill("SIGINT");
await waitFor("watch to end", () => watch.exitCode !== null, 15000);
if (watch.exitCode !== 0) fail("watch ended with " + watch.exitCode);
sim.kill("SIGTERM");
console.log("status page: passed; screenshots in " + outDir);
