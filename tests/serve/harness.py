"""What the workbench's browser tests share: a demo project, `rvres serve` on
it, headless Chromium driven by Selenium, and rvres itself for looking at the
project from outside the page.

Environment: RVRES (the rvres program), RVRES_SCREENSHOTS (the folder the
screenshots go to). A machine without Chromium, its driver or Selenium skips
the tests (exit status 77) with a message saying what is missing.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

SKIP = 77
CHROMIUM = shutil.which('chromium') or shutil.which('chromium-browser')
DRIVER = shutil.which('chromedriver')

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import StaleElementReferenceException
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

WAIT_SECONDS = 30


def missing_browser():
    """What keeps the browser tests from running here, or None."""
    missing = [name for name, found in (('chromium', CHROMIUM), ('chromium-driver', DRIVER),
                                        ('python3-selenium', webdriver)) if not found]
    if not missing:
        return None
    return ('browser tests skipped: %s not installed (scripts/install-deps.sh installs them)'
            % ', '.join(missing))


def run_main():
    """unittest's main, with the skip status ctest expects when there is no browser."""
    reason = missing_browser()
    if reason:
        print(reason)
        sys.exit(SKIP)
    unittest.main(verbosity=2)


class Workbench:
    """`rvres serve` on a fresh demo project, stopped by close()."""

    def __init__(self, folder):
        self.rvres_path = os.environ['RVRES']
        self.project = os.path.join(folder, 'demo')
        self.rvres('demo', self.project)
        self.process = subprocess.Popen(
            [self.rvres_path, 'serve', self.project],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self._first_line()
        match = re.fullmatch(r'Workbench: (http://127\.0\.0\.1:(\d+))/\?token=([0-9a-f]{64})',
                             line.strip())
        if not match:
            self.close()
            raise AssertionError('rvres serve printed %r, not its address' % line)
        self.origin, self.port, self.token = match.group(1), int(match.group(2)), match.group(3)
        self.address = '%s/?token=%s' % (self.origin, self.token)

    def _first_line(self):
        lines = []
        reader = threading.Thread(target=lambda: lines.append(self.process.stdout.readline()))
        reader.start()
        reader.join(WAIT_SECONDS)
        if not lines or not lines[0]:
            self.process.kill()
            raise AssertionError('rvres serve printed no address: %s' % self.process.stderr.read())
        return lines[0]

    def rvres(self, *arguments):
        """Runs rvres; returns its output, failing the test when it fails."""
        done = subprocess.run([self.rvres_path, *arguments], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            raise AssertionError('rvres %s: exit %d: %s%s' % (
                ' '.join(arguments), done.returncode, done.stdout, done.stderr))
        return done.stdout

    def rvres_json(self, *arguments):
        return json.loads(self.rvres('--json', *arguments))

    def path(self, relative):
        return os.path.join(self.project, relative)

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode


def browser(profile, extra_arguments=()):
    """Headless Chromium with a profile folder of its own."""
    options = Options()
    options.binary_location = CHROMIUM
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                     '--window-size=1280,1000', '--user-data-dir=' + profile, *extra_arguments):
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.set_page_load_timeout(2 * WAIT_SECONDS)
    return driver


class WorkbenchTestCase(unittest.TestCase):
    """Each test gets its own project, server and browser; its page's
    screenshot is saved under RVRES_SCREENSHOTS as <test name>.png."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='rvres-serve-test-')
        self.workbench = Workbench(self.folder)
        self.addCleanup(self._close_workbench)
        self.drivers = []
        self.driver = self.new_browser()

    def _close_workbench(self):
        status = self.workbench.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        self.assertEqual(status, 0, 'rvres serve did not stop cleanly on SIGTERM')

    def new_browser(self, extra_arguments=()):
        profile = tempfile.mkdtemp(prefix='profile-', dir=self.folder)
        driver = browser(profile, extra_arguments)
        self.drivers.append(driver)
        self.addCleanup(driver.quit)
        return driver

    def tearDown(self):
        folder = os.environ.get('RVRES_SCREENSHOTS')
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.driver.save_screenshot(os.path.join(folder, self._testMethodName + '.png'))
        # The pages keep to their content-security policy: the browser refused nothing.
        for driver in self.drivers:
            refused = [entry['message'] for entry in driver.get_log('browser')
                       if 'Content Security Policy' in entry['message']]
            self.assertEqual(refused, [])

    def open(self, page='overview'):
        """Opens the workbench with the token, then the page (texts, images, ...),
        and waits until the page shows the project."""
        self.driver.get(self.workbench.address)
        self.wait_for(lambda d: self.css('#view[data-shown="overview"]'), 'no overview')
        if page != 'overview':
            self.driver.execute_script('location.hash = arguments[0]', page)
            self.wait_for(lambda d: self.css('#view[data-shown="%s"]' % page.split('?')[0]),
                          'the %s page does not show' % page)

    def wait_for(self, condition, message=''):
        # The pages render anew on every change: an element may go stale under a look.
        return WebDriverWait(self.driver, WAIT_SECONDS, ignored_exceptions=(
            StaleElementReferenceException, AssertionError, IndexError)).until(condition, message)

    def css(self, selector):
        return self.driver.find_elements('css selector', selector)
