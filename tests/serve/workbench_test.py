"""The workbench in a real browser: `rvres serve` on the demo project, driven
through headless Chromium as a person would use it, and the project checked
afterwards with rvres itself.

The pages render anew whenever the project changes (the server's version
moves), so the tests read what a page shows in one script run (a snapshot)
and type into whatever has the focus, rather than hold elements that a
refresh may replace."""
import base64
import fcntl
import json
import os

import harness

try:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
except ImportError:
    pass  # harness.run_main says what is missing and skips

DEMO_TEXTS = ['Pump on', 'Pump off', 'Tank level', 'High level alarm', 'Valve open']
GERMAN, FRENCH = 2, 3

# The texts grid as shown: headers, rows with their cells, and the focus.
GRID = """
const grid = document.querySelector('table.grid');
if (!grid || !grid.tHead) return null;
const focused = document.activeElement;
const cell = focused && focused.closest ? focused.closest('table.grid td') : null;
return {
  headers: [...grid.tHead.rows[0].cells].map((th) => th.textContent),
  rows: [...grid.tBodies[0].rows].filter((tr) => tr.dataset.text !== undefined).map((tr) => ({
    text: tr.dataset.text,
    cells: [...tr.cells].map((td) => ({text: td.innerText, lang: td.dataset.lang || null,
                                       marked: td.classList.contains('untranslated')}))})),
  focus: {tag: focused ? focused.tagName.toLowerCase() : null,
          text: cell ? cell.parentElement.dataset.text : null,
          lang: cell ? cell.dataset.lang || null : null},
};
"""

# The gallery as shown: per card, per language place, own or falling back.
GALLERY = """
const cards = {};
for (const card of document.querySelectorAll('article.card')) {
  const places = {};
  for (const place of card.querySelectorAll('[data-lang]')) {
    const img = place.querySelector('img');
    places[place.dataset.lang] = {
      own: place.classList.contains('own'), fallsBack: place.classList.contains('falls-back'),
      loaded: img !== null && img.complete && img.naturalWidth > 0};
  }
  cards[card.dataset.name] = places;
}
return cards;
"""

# The messages shown: their kind and text.
NOTICES = """
return [...document.querySelectorAll('.notice')].map((notice) => ({
  kind: notice.className, text: notice.querySelector('p').textContent,
  visible: notice.offsetParent !== null}));
"""

# Drops a file on the element a selector names, as a file manager's drag and drop does.
DROP_FILE = """
const [selector, data, name, type] = arguments;
const target = document.querySelector(selector);
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name, {type}));
for (const kind of ['dragenter', 'dragover', 'drop']) {
  target.dispatchEvent(new DragEvent(kind, {bubbles: true, cancelable: true,
                                            dataTransfer: transfer}));
}
"""

# A change sent from inside the page, with the cookie but without the token header.
CHANGE_WITHOUT_HEADER = """
const done = arguments[arguments.length - 1];
fetch('/api/texts/translation', {method: 'PUT', credentials: 'same-origin',
  headers: {'Content-Type': 'application/json'},
  body: JSON.stringify({text: 'Valve open', lang: 3, translation: 'Vanne ouverte'})})
  .then((response) => done(response.status), (error) => done(String(error)));
"""

# Holds the page's requests for texts (the grid's pages and its saves) until
# they are let go: the grid's slow moments, made to last.
HOLD_TEXT_REQUESTS = """
if (!window.rvHeld) {
  const fetchNow = window.fetch.bind(window);
  const held = window.rvHeld = {on: false, waiting: [], answered: 0};
  window.fetch = (path, options) => {
    if (!held.on || !String(path).startsWith('/api/texts')) return fetchNow(path, options);
    return new Promise((resolve) => held.waiting.push(() => resolve(
      fetchNow(path, options).then((response) => {
        // Counted once the page has had the answer: its own handling runs
        // before the next task.
        const read = response.text.bind(response);
        response.text = () => read().then((text) => {
          setTimeout(() => { held.answered += 1; });
          return text;
        });
        return response;
      }))));
  };
}
window.rvHeld.on = true;
"""

# Lets the held requests go, holding the next ones if arguments[0]; returns
# how many have been let go in all.
RELEASE_TEXT_REQUESTS = """
const held = window.rvHeld;
held.on = arguments[0];
held.released = (held.released || 0) + held.waiting.length;
for (const go of held.waiting.splice(0)) go();
return held.released;
"""


def asset(name):
    """A file of the demo's assets, which the build puts beside rvres."""
    return os.path.join(os.path.dirname(os.environ['RVRES']), 'demo-assets', name)


def read(name):
    with open(asset(name), 'rb') as source:
        return source.read()


class WorkbenchTest(harness.WorkbenchTestCase):

    # --- what the pages show, and the keyboard ---------------------------

    def grid(self):
        return self.driver.execute_script(GRID)

    def rows(self):
        grid = self.grid()
        return [row['text'] for row in grid['rows']] if grid else []

    def cell(self, text, language):
        """The cell of a text in a language as shown: {'text', 'marked'}, or None."""
        grid = self.grid()
        for row in grid['rows'] if grid else []:
            if row['text'] == text:
                return next((cell for cell in row['cells'] if cell['lang'] == str(language)),
                            None)
        return None

    def focus(self):
        return self.grid()['focus']

    def gallery(self):
        return self.driver.execute_script(GALLERY)

    def place(self, name, language):
        return self.gallery().get(name, {}).get(str(language))

    def notices(self, kind):
        return [notice for notice in self.driver.execute_script(NOTICES)
                if 'notice-' + kind in notice['kind'].split()]

    def key(self, *keys):
        """Types into whatever has the focus."""
        ActionChains(self.driver).send_keys(*keys).perform()

    def click(self, selector):
        self.wait_for(lambda d: d.find_element('css selector', selector).click() or True,
                      'nothing to click at %s' % selector)

    def drop(self, selector, name, content):
        self.driver.execute_script(DROP_FILE, selector, base64.b64encode(content).decode(), name,
                                   'image/png')

    def translation_on_disk(self, language, text):
        return self.workbench.rvres('translate', 'get', self.workbench.project, str(language),
                                    text)

    def focus_grid_cell(self, text, language):
        """Moves into the grid from the search field with Tab, then to the cell
        with the arrow keys: no mouse."""
        self.driver.execute_script("document.getElementById('text-search').focus()")
        for _ in range(12):
            if self.focus()['tag'] == 'td':
                break
            self.key(Keys.TAB)
        self.assertEqual(self.focus()['tag'], 'td', 'Tab does not lead into the grid')
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.HOME).key_up(
            Keys.CONTROL).perform()
        grid = self.grid()
        for _ in range([row['text'] for row in grid['rows']].index(text)):
            self.key(Keys.ARROW_DOWN)
        for _ in range([cell['lang'] for cell in grid['rows'][0]['cells']].index(str(language))):
            self.key(Keys.ARROW_RIGHT)
        self.assert_focus_on(text, language)

    def release_text_requests(self, hold_next):
        """Lets the held requests go and waits until the page has had every answer."""
        released = self.driver.execute_script(RELEASE_TEXT_REQUESTS, hold_next)
        self.wait_for(lambda d: d.execute_script('return window.rvHeld.answered') >= released,
                      'the held requests are not answered')

    def assert_focus_on(self, text, language):
        self.wait_for(lambda d: self.focus() == {'tag': 'td', 'text': text,
                                                 'lang': str(language)},
                      'the focus is not on %r in language %d' % (text, language))

    # --- the texts grid -------------------------------------------------

    def test_text_grid_marks_the_untranslated_french_cell(self):
        self.open('texts')
        grid = self.grid()
        self.assertEqual(sorted(row['text'] for row in grid['rows']), sorted(DEMO_TEXTS))
        self.assertEqual(grid['headers'][:6],
                         ['Text', 'Count', 'Fixed', 'English', 'Deutsch', 'Français'])
        self.assertEqual(self.cell('Valve open', FRENCH), {
            'text': 'untranslated', 'lang': '3', 'marked': True})
        for text, language, shown in (('Valve open', GERMAN, 'Ventil offen'),
                                      ('Pump on', FRENCH, 'Pompe en marche'),
                                      ('Tank level', FRENCH, 'Niveau de la cuve')):
            self.assertEqual(self.cell(text, language),
                             {'text': shown, 'lang': str(language), 'marked': False})
        tank = next(row for row in grid['rows'] if row['text'] == 'Tank level')
        self.assertEqual([tank['cells'][1]['text'], tank['cells'][2]['text']], ['1', 'fixed'])

        # The server's filter: untranslated in French is the one text.
        Select(self.driver.find_element('id', 'text-untranslated')).select_by_visible_text(
            'Français')
        self.wait_for(lambda d: self.rows() == ['Valve open'], 'the filter does not apply')
        Select(self.driver.find_element('id', 'text-untranslated')).select_by_index(0)
        self.wait_for(lambda d: len(self.rows()) == len(DEMO_TEXTS))

    def test_an_edit_in_the_grid_is_on_disk(self):
        self.open('texts')
        self.focus_grid_cell('Valve open', FRENCH)
        self.key(Keys.ENTER)
        self.wait_for(lambda d: self.focus()['tag'] == 'input', 'Enter does not edit the cell')
        # The save and the grid's redraw after it are held back, so that the
        # keys below land while they are under way.
        self.driver.execute_script(HOLD_TEXT_REQUESTS)
        self.key('Vanne ouverte', Keys.ENTER)
        # A key typed during the save moves in the grid drawn after it.
        self.key(Keys.ARROW_LEFT)
        self.release_text_requests(hold_next=True)
        self.wait_for(lambda d: self.cell('Valve open', FRENCH) == {
            'text': 'Vanne ouverte', 'lang': '3', 'marked': False}, 'the edit does not show')
        self.assertEqual(self.translation_on_disk(FRENCH, 'Valve open'), 'Vanne ouverte\n')
        self.assert_focus_on('Valve open', GERMAN)

        # A redraw that arrives during an edit leaves the editor as it is.
        self.key(Keys.ENTER)
        self.wait_for(lambda d: self.focus()['tag'] == 'input',
                      'Enter does not edit the German cell')
        self.release_text_requests(hold_next=False)
        self.assertEqual(self.focus()['tag'], 'input', 'the redraw took the editor away')
        # Escape leaves a translation as it was.
        self.key('Ventil zu', Keys.ESCAPE)
        self.assert_focus_on('Valve open', GERMAN)
        self.assertEqual(self.cell('Valve open', GERMAN)['text'], 'Ventil offen')
        self.assertEqual(self.translation_on_disk(GERMAN, 'Valve open'), 'Ventil offen\n')

    def test_a_change_lost_to_another_program_is_shown(self):
        self.open('texts')
        # Another program holds the French dictionary: the save cannot take it.
        with open(self.workbench.path('Language/3/StringDictionary.rvp'), 'rb') as held:
            fcntl.flock(held, fcntl.LOCK_SH)
            self.focus_grid_cell('Valve open', FRENCH)
            self.key(Keys.ENTER)
            self.wait_for(lambda d: self.focus()['tag'] == 'input')
            self.key('Vanne ouverte', Keys.ENTER)
            notice = self.wait_for(lambda d: self.notices('conflict'),
                                   'the lost change is not shown')[0]
            self.assertTrue(notice['visible'])
            self.assertIn('Not saved', notice['text'])
            self.assertIn('Valve open', notice['text'])
            self.wait_for(lambda d: self.cell('Valve open', FRENCH)['marked'],
                          'the cell shows what was not saved')
        self.assertEqual(self.translation_on_disk(FRENCH, 'Valve open'), 'Valve open\n')

    def test_a_change_by_rvres_appears_in_the_open_page(self):
        self.open('texts')
        project = self.workbench.project
        # A text removed above the focused cell moves the rows, not the focus.
        rows = [text for text in self.rows() if text != 'Valve open']
        removed, focused = rows[0], rows[2]
        self.focus_grid_cell(focused, FRENCH)
        self.workbench.rvres('text', 'remove', project, removed)
        self.wait_for(lambda d: removed not in self.rows(), 'the removal does not show')
        self.assert_focus_on(focused, FRENCH)
        self.workbench.rvres('translate', 'set', project, '3', 'Valve open', 'Vanne ouverte')
        self.workbench.rvres('text', 'add', project, 'Pump fault')
        self.wait_for(lambda d: 'Pump fault' in self.rows()
                      and self.cell('Valve open', FRENCH)['text'] == 'Vanne ouverte',
                      'the texts page does not show the change')
        self.driver.execute_script('location.hash = "images"')
        self.wait_for(lambda d: self.css('#view[data-shown="images"]'))
        self.workbench.rvres('image', 'import', project, 'gauge', asset('pump-on.png'))
        self.wait_for(lambda d: 'gauge' in self.gallery(),
                      'the images page does not show the change')

    # --- the images gallery ---------------------------------------------

    def test_a_picture_dropped_for_german_is_found_from_german(self):
        self.open('images')
        neutral, german = read('pump-on.png'), read('pump-off.png')
        # A picture of another format than the neutral one is refused in words.
        self.drop('article.card[data-name="pump"] [data-lang="2"]', 'pump-de.png', german)
        refusal = self.wait_for(lambda d: self.notices('error'), 'no refusal shown')[0]
        self.assertIn('must be a BMP file', refusal['text'])
        self.assertTrue(self.place('pump', GERMAN)['fallsBack'])
        self.click('.notice-error .notice-close')
        self.wait_for(lambda d: not self.notices('error'), 'the message does not close')

        # A new neutral picture, dropped on the import zone under a typed name.
        self.driver.find_element('id', 'images-import-name').send_keys('gauge')
        self.drop('.import-zone', 'gauge.png', neutral)
        self.wait_for(lambda d: 'gauge' in self.gallery(),
                      'the dropped neutral picture does not show')
        self.assertTrue(self.place('gauge', GERMAN)['fallsBack'])

        # German's own, dropped where German falls back.
        self.drop('article.card[data-name="gauge"] [data-lang="2"]', 'gauge-de.png', german)
        self.wait_for(lambda d: self.place('gauge', GERMAN)['own'],
                      'the dropped German picture does not show')
        self.wait_for(lambda d: self.place('gauge', GERMAN)['loaded'],
                      'the picture does not load')
        self.assertTrue(self.place('gauge', FRENCH)['fallsBack'])
        answer = self.workbench.rvres_json('find', self.workbench.project, 'gauge', '--kind',
                                           'image', '--lang', '2')
        self.assertEqual((answer['found'], answer['source']), (True, 'language'))
        with open(self.workbench.path(answer['path']), 'rb') as stored:
            self.assertEqual(stored.read(), german)

    def test_a_removal_lists_what_it_deletes_and_deletes_it(self):
        self.open('images')
        cascade = ['Language/2/Images/logo.png', 'Language/3/Images/logo.png',
                   'Resources/Images/logo.png']
        for path in cascade:
            self.assertTrue(os.path.exists(self.workbench.path(path)), path)

        def ask():
            self.click('article.card[data-name="logo"] button[data-key="remove:logo"]')
            self.wait_for(lambda d: self.css('#dialog[open]'), 'no confirmation')
            return sorted(self.driver.execute_script(
                "return [...document.querySelectorAll('#dialog-body li')]"
                '.map((item) => item.textContent)'))

        # Cancelled, it deletes nothing.
        self.assertEqual(ask(), cascade)
        self.click('#dialog-cancel')
        self.wait_for(lambda d: not self.css('#dialog[open]'))
        self.assertTrue(all(os.path.exists(self.workbench.path(path)) for path in cascade))

        self.assertEqual(ask(), cascade)
        self.click('#dialog-ok')
        self.wait_for(lambda d: 'logo' not in self.gallery(), 'the card stays')
        self.assertEqual([path for path in cascade if os.path.exists(self.workbench.path(path))],
                         [])
        names = [image['name'] for image in
                 self.workbench.rvres_json('image', 'list', self.workbench.project)]
        self.assertNotIn('logo', names)

    def test_the_files_page_plays_sound_and_offers_documents(self):
        self.open('files')
        self.wait_for(lambda d: sorted(self.gallery()) == ['Alarm', 'Manual'])
        self.assertTrue(self.place('Alarm', FRENCH)['own'])
        self.assertTrue(self.place('Alarm', GERMAN)['fallsBack'])
        # The neutral sound loads in the page's player.
        self.driver.execute_script(
            "const player = document.querySelector("
            "'article.card[data-name=\"Alarm\"] [data-lang=\"neutral\"] audio');"
            "player.preload = 'auto'; player.load();")
        self.wait_for(lambda d: d.execute_script(
            "const player = document.querySelector("
            "'article.card[data-name=\"Alarm\"] [data-lang=\"neutral\"] audio');"
            "return player.readyState >= 1 && player.duration > 0;"), 'the sound does not play')
        # The German document comes as a download of its own bytes.
        download = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const link = document.querySelector(
              'article.card[data-name="Manual"] [data-lang="2"] a.download');
            fetch(link.href).then(async (response) => done({
              disposition: response.headers.get('Content-Disposition'),
              body: await response.text(), named: link.getAttribute('download')}));""")
        self.assertIn('attachment', download['disposition'])
        self.assertEqual(download['named'], 'manual.txt')
        with open(asset('manual-de.txt'), encoding='utf-8') as source:
            self.assertEqual(download['body'], source.read())

    def test_the_check_report_links_each_problem_to_its_item(self):
        os.remove(self.workbench.path('Resources/Files/Audios/alarm.wav'))
        self.open('overview')
        self.click('#view a[href="#check"]')
        self.wait_for(lambda d: self.css('#view[data-shown="check"]'))
        problems = self.driver.execute_script(
            "return [...document.querySelectorAll('li.problem')].map((item) => item.textContent)")
        self.assertEqual(len(problems), 1)
        self.assertIn('alarm.wav', problems[0])
        self.click('li.problem a')
        self.wait_for(lambda d: self.css('#view[data-shown="files"]'), 'the link leads nowhere')
        self.wait_for(lambda d: list(self.gallery()) == ['Alarm'], 'the link shows other files')

    # --- safety ---------------------------------------------------------

    def refused(self, driver, address):
        """What the server answered instead of the workbench."""
        driver.get(address)
        self.assertFalse(driver.find_elements('id', 'view'), '%s shows the workbench' % address)
        return json.loads(driver.find_element('tag name', 'body').text)['error']

    def test_a_request_without_the_token_or_from_a_foreign_host_is_refused(self):
        origin, token = self.workbench.origin, self.workbench.token
        stranger = self.new_browser()
        for address in ('/', '/app/main.js', '/api/overview', '/?token=' + '0' * 64):
            self.assertIn('token', self.refused(stranger, origin + address))

        # A name of someone else's that resolves to this machine (DNS rebinding).
        rebound = self.new_browser(['--host-resolver-rules=MAP rebound.test 127.0.0.1',
                                    '--disable-features=HttpsUpgrades'])
        address = 'http://rebound.test:%d/?token=%s' % (self.workbench.port, token)
        self.assertEqual(self.refused(rebound, address), 'forbidden host')

        # With the token the page opens; a change without the header is refused.
        self.open('texts')
        status = self.driver.execute_async_script(CHANGE_WITHOUT_HEADER)
        self.assertEqual(status, 403)
        self.assertEqual(self.workbench.rvres('translate', 'get', self.workbench.project, '3',
                                              'Valve open'), 'Valve open\n')

    # --- layout ---------------------------------------------------------

    def test_every_page_reads_at_double_zoom_without_sideways_scrolling(self):
        # 200 % zoom of a 1280 pixel wide window lays the page out in 640 CSS pixels.
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 640, 'height': 800, 'deviceScaleFactor': 2, 'mobile': False})
        self.open('overview')
        for page in ('texts', 'images', 'files', 'genius', 'check', 'lookup', 'overview'):
            self.driver.execute_script('location.hash = arguments[0]', page)
            self.wait_for(lambda d, page=page: self.css('#view[data-shown="%s"]' % page))
            overflow = self.driver.execute_script(
                'const root = document.documentElement; return root.scrollWidth - root.clientWidth')
            self.assertLessEqual(overflow, 0, 'the %s page scrolls sideways' % page)
        self.driver.execute_script('location.hash = "images"')
        self.wait_for(lambda d: self.css('#view[data-shown="images"]'))


if __name__ == '__main__':
    harness.run_main()
