"""The workbench in a real browser: `rvres serve` on the demo project, driven
through headless Chromium as a person would use it, and the project checked
afterwards with rvres itself."""
import base64
import fcntl
import json
import os

import harness

try:
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
except ImportError:
    pass  # harness.run_main says what is missing and skips

DEMO_TEXTS = ['Pump on', 'Pump off', 'Tank level', 'High level alarm', 'Valve open']
GERMAN, FRENCH = 2, 3

# Drops a file on an element as a file manager's drag and drop does.
DROP_FILE = """
const [target, data, name, type] = arguments;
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


def asset(name):
    """A file of the demo's assets, which the build puts beside rvres."""
    return os.path.join(os.path.dirname(os.environ['RVRES']), 'demo-assets', name)


class WorkbenchTest(harness.WorkbenchTestCase):

    # --- the texts grid -------------------------------------------------

    def rows(self):
        return [row.get_attribute('data-text') for row in self.css('table.grid tbody tr[data-text]')]

    def cell(self, text, language):
        found = self.css('table.grid tr[data-text=%s] td[data-lang="%d"]'
                         % (json.dumps(text), language))
        self.assertEqual(len(found), 1, 'no cell for %r in language %d' % (text, language))
        return found[0]

    def classes(self, element):
        return (element.get_attribute('class') or '').split()

    def active(self):
        return self.driver.switch_to.active_element

    def key(self, *keys):
        self.active().send_keys(*keys)

    def focus_grid_cell(self, text, language):
        """Moves into the grid from the search field with Tab, then to the cell
        with the arrow keys: no mouse."""
        self.driver.execute_script("document.getElementById('text-search').focus()")
        for _ in range(12):
            if self.active().tag_name == 'td':
                break
            self.key(Keys.TAB)
        self.assertEqual(self.active().tag_name, 'td', 'Tab does not lead into the grid')
        headers = [th.get_attribute('data-lang') for th in self.css('table.grid thead th')]
        self.key(Keys.CONTROL, Keys.HOME)
        for _ in range(self.rows().index(text)):
            self.key(Keys.ARROW_DOWN)
        for _ in range(headers.index(str(language))):
            self.key(Keys.ARROW_RIGHT)
        self.assert_focus_on(text, language)

    def assert_focus_on(self, text, language):
        self.wait_for(lambda d: self.active() == self.cell(text, language),
                      'the focus is not on %r in language %d' % (text, language))

    def test_text_grid_marks_the_untranslated_french_cell(self):
        self.open('texts')
        self.assertEqual(sorted(self.rows()), sorted(DEMO_TEXTS))
        headers = [th.text for th in self.css('table.grid thead th')]
        self.assertEqual(headers[:6], ['Text', 'Count', 'Fixed', 'English', 'Deutsch', 'Français'])

        french = self.cell('Valve open', FRENCH)
        self.assertIn('untranslated', self.classes(french))
        self.assertEqual(french.text, 'untranslated')
        for text, language, shown in (('Valve open', GERMAN, 'Ventil offen'),
                                      ('Pump on', FRENCH, 'Pompe en marche'),
                                      ('Tank level', FRENCH, 'Niveau de la cuve')):
            cell = self.cell(text, language)
            self.assertNotIn('untranslated', self.classes(cell), text)
            self.assertEqual(cell.text, shown)
        tank = self.css('table.grid tr[data-text="Tank level"] td')
        self.assertEqual([tank[1].text, tank[2].text], ['1', 'fixed'])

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
        self.assertEqual(self.active().tag_name, 'input', 'Enter does not edit the cell')
        self.key('Vanne ouverte', Keys.ENTER)
        self.wait_for(lambda d: self.cell('Valve open', FRENCH).text == 'Vanne ouverte'
                      and 'untranslated' not in self.classes(self.cell('Valve open', FRENCH)))
        project = self.workbench.project
        self.assertEqual(self.workbench.rvres('translate', 'get', project, '3', 'Valve open'),
                         'Vanne ouverte\n')
        # The focus stays on the cell; Escape leaves a translation as it was.
        self.assert_focus_on('Valve open', FRENCH)
        self.key(Keys.ARROW_LEFT, Keys.ENTER)
        self.key('Ventil zu', Keys.ESCAPE)
        self.assert_focus_on('Valve open', GERMAN)
        self.assertEqual(self.cell('Valve open', GERMAN).text, 'Ventil offen')
        self.assertEqual(self.workbench.rvres('translate', 'get', project, '2', 'Valve open'),
                         'Ventil offen\n')

    def test_a_change_lost_to_another_program_is_shown(self):
        self.open('texts')
        # Another program holds the French dictionary: the save cannot take it.
        with open(self.workbench.path('Language/3/StringDictionary.rvp'), 'rb') as held:
            fcntl.flock(held, fcntl.LOCK_SH)
            self.focus_grid_cell('Valve open', FRENCH)
            self.key(Keys.ENTER)
            self.key('Vanne ouverte', Keys.ENTER)
            notice = self.wait_for(lambda d: self.css('.notice-conflict'),
                                   'the lost change is not shown')[0]
            self.assertTrue(notice.is_displayed())
            self.assertIn('Not saved', notice.text)
            self.assertIn('Valve open', notice.text)
            self.assertIn('untranslated', self.classes(self.cell('Valve open', FRENCH)))
        self.assertEqual(self.workbench.rvres('translate', 'get', self.workbench.project, '3',
                                              'Valve open'), 'Valve open\n')

    def test_a_change_by_rvres_appears_in_the_open_page(self):
        self.open('texts')
        project = self.workbench.project
        self.workbench.rvres('translate', 'set', project, '3', 'Valve open', 'Vanne ouverte')
        self.workbench.rvres('text', 'add', project, 'Pump fault')
        self.wait_for(lambda d: 'Pump fault' in self.rows()
                      and self.cell('Valve open', FRENCH).text == 'Vanne ouverte',
                      'the texts page does not show the change')
        self.driver.execute_script('location.hash = "images"')
        self.wait_for(lambda d: self.css('#view[data-shown="images"]'))
        self.workbench.rvres('image', 'import', project, 'gauge', asset('pump-on.png'))
        self.wait_for(lambda d: self.css('article.card[data-name="gauge"]'),
                      'the images page does not show the change')

    # --- the images gallery ---------------------------------------------

    def slot(self, name, language):
        found = self.css('article.card[data-name=%s] [data-lang="%d"]' % (json.dumps(name), language))
        self.assertEqual(len(found), 1)
        return found[0]

    def drop(self, target, name, content):
        self.driver.execute_script(DROP_FILE, target, base64.b64encode(content).decode(), name,
                                   'image/png')

    def test_a_picture_dropped_for_german_is_found_from_german(self):
        self.open('images')
        with open(asset('pump-on.png'), 'rb') as source:
            neutral = source.read()
        with open(asset('pump-off.png'), 'rb') as source:
            german = source.read()
        # A picture of another format than the neutral one is refused in words.
        self.drop(self.slot('pump', GERMAN), 'pump-de.png', german)
        notice = self.wait_for(lambda d: self.css('.notice-error'), 'no refusal shown')[0]
        self.assertIn('must be a BMP file', notice.text)
        self.assertIn('falls-back', self.classes(self.slot('pump', GERMAN)))
        notice.find_element('tag name', 'button').click()
        self.wait_for(lambda d: not self.css('.notice-error'), 'the message does not close')

        # A new neutral picture, dropped on the import zone under a typed name.
        self.driver.find_element('id', 'images-import-name').send_keys('gauge')
        self.drop(self.css('.import-zone')[0], 'gauge.png', neutral)
        self.wait_for(lambda d: self.css('article.card[data-name="gauge"]'),
                      'the dropped neutral picture does not show')
        self.assertIn('falls-back', self.classes(self.slot('gauge', GERMAN)))

        # German's own, dropped where German falls back.
        self.drop(self.slot('gauge', GERMAN), 'gauge-de.png', german)
        self.wait_for(lambda d: 'own' in self.classes(self.slot('gauge', GERMAN)),
                      'the dropped German picture does not show')
        self.wait_for(lambda d: self.driver.execute_script(
            'const img = arguments[0].querySelector("img");'
            'return img !== null && img.complete && img.naturalWidth > 0;',
            self.slot('gauge', GERMAN)), 'the picture does not load')
        self.assertIn('falls-back', self.classes(self.slot('gauge', FRENCH)))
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
            self.css('article.card[data-name="logo"] button[data-key="remove:logo"]')[0].click()
            self.wait_for(lambda d: self.css('#dialog[open]'), 'no confirmation')
            return sorted(item.text for item in self.css('#dialog-body li'))

        # Cancelled, it deletes nothing.
        self.assertEqual(ask(), cascade)
        self.driver.find_element('id', 'dialog-cancel').click()
        self.wait_for(lambda d: not self.css('#dialog[open]'))
        self.assertTrue(all(os.path.exists(self.workbench.path(path)) for path in cascade))

        self.assertEqual(ask(), cascade)
        self.driver.find_element('id', 'dialog-ok').click()
        self.wait_for(lambda d: not self.css('article.card[data-name="logo"]'),
                      'the card stays')
        self.assertEqual([path for path in cascade if os.path.exists(self.workbench.path(path))],
                         [])
        names = [image['name'] for image in
                 self.workbench.rvres_json('image', 'list', self.workbench.project)]
        self.assertNotIn('logo', names)

    def test_the_check_report_links_each_problem_to_its_item(self):
        os.remove(self.workbench.path('Resources/Files/Audios/alarm.wav'))
        self.open('overview')
        self.css('#view a[href="#check"]')[0].click()
        self.wait_for(lambda d: self.css('#view[data-shown="check"]'))
        problems = self.css('li.problem')
        self.assertEqual(len(problems), 1)
        self.assertIn('alarm.wav', problems[0].text)
        problems[0].find_element('tag name', 'a').click()
        self.wait_for(lambda d: self.css('#view[data-shown="files"]'), 'the link leads nowhere')
        self.assertEqual([card.get_attribute('data-name') for card in self.css('article.card')],
                         ['Alarm'])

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
