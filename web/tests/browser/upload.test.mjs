// An uploaded my.dat is read by the program's own reader before it is taken: one it could not read
// is refused with the reader's message and the stored profile stays; and the stored profile can be
// given up, so that the next start reads the shipped one.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, openDesktop, startProgram } from './support/program.mjs';
import { shippedProfile, uploadProfile, userProfile, value1, withValue1 } from './support/profile_file.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

const kNotANumber = '入力値が数値ではありません.';
const kTaken = 'my.dat を取り込みました。次の起動から使われます。';

function withLine(profile, index, text) {
  const lines = profile.toString('latin1').split('\r\n');
  lines[index] = text;
  return Buffer.from(lines.join('\r\n'), 'latin1');
}

const kUploads = [
  { name: 'letters where Value1 is due', bytes: () => withLine(shippedProfile(), 1, 'abc'), refusal: kNotANumber },
  { name: 'a last cell that is no number', bytes: () => withLine(shippedProfile(), 520, '12x'), refusal: kNotANumber },
  // The reader takes what the start-up takes: missing lines read as empty and 0, LF is a byte of a text.
  { name: 'eight lines only', bytes: () => Buffer.from('name\r\n1\r\n2\r\n3\r\n4\r\na\r\nb\r\nc\r\n', 'latin1') },
  { name: 'LF line ends', bytes: () => Buffer.from(shippedProfile().toString('latin1').replaceAll('\r\n', '\n'), 'latin1') },
];

async function desktopIn(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await openDesktop(browser.page, server.url);
  return browser.page;
}

for (const { name, bytes, refusal } of kUploads) {
  test(`an upload with ${name} is ${refusal ? 'refused' : 'taken'}`, async (t) => {
    const page = await desktopIn(t);
    const stored = withValue1(shippedProfile(), 777);
    assert.equal(await uploadProfile(page, stored), kTaken);
    const upload = bytes();
    const message = await uploadProfile(page, upload, 'upload.dat');
    if (!refusal) {
      assert.equal(message, kTaken.replace('my.dat', 'upload.dat'));
      assert.ok((await userProfile(page))?.equals(upload), 'the upload was not stored');
      return;
    }
    assert.ok(message.includes(refusal), `the refusal said ${JSON.stringify(message)}`);
    assert.ok(!message.includes('取り込みました'), message);
    const kept = await userProfile(page);
    assert.ok(kept?.equals(stored), `the stored profile changed: Value1 ${kept && value1(kept)}`);
    // The next start reads the stored profile: no error report holds the window back.
    await startProgram(page);
  });
}

test("the reset removes the user's profile, and the next close keeps the shipped one", async (t) => {
  const page = await desktopIn(t);
  await uploadProfile(page, withValue1(shippedProfile(), 4242));
  await page.click('#reset-profile');
  await page.waitForFunction(() => /最初の my\.dat/.test(document.getElementById('profile-message').textContent));
  assert.equal(await userProfile(page), null);

  await startProgram(page);
  await closeProgram(page);
  assert.ok((await userProfile(page))?.equals(shippedProfile()), 'the close kept another profile than the shipped one');
});

test('the reset is refused while the program runs, and the stored profile stays', async (t) => {
  const page = await desktopIn(t);
  const stored = withValue1(shippedProfile(), 4242);
  await uploadProfile(page, stored);
  await startProgram(page);
  await page.click('#reset-profile');
  await page.waitForFunction(() => /閉じてから/.test(document.getElementById('profile-message').textContent));
  assert.ok((await userProfile(page))?.equals(stored), 'the stored profile changed');
});
