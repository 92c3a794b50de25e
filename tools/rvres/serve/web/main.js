// The workbench's shell: picks the page named in the address's fragment
// (#texts?q=Pump), keeps the project's languages at hand for every page and
// polls the server's version, so that a change made by anyone (this page,
// rvres, another program) refreshes what is shown.
import {get} from './api.js';
import {failure, notify} from './notices.js';
import * as overview from './overview.js';
import * as texts from './texts.js';
import * as images from './images.js';
import * as files from './files.js';
import * as genius from './genius.js';
import * as check from './check.js';
import * as lookup from './lookup.js';

const views = {overview, texts, images, files, genius, check, lookup};
const pollInterval = 1500;

// What every page shares: the project's languages and the version shown.
const context = {project: '', languages: [], version: null};
let current = null;  // {name, view}
let polling = false;
let serverLost = null;

function route() {
  const hash = location.hash.replace(/^#/, '');
  const [name, search] = hash.split('?');
  return {name: views[name] ? name : 'overview', params: new URLSearchParams(search || '')};
}

async function loadContext() {
  const data = await get('/api/overview');
  context.project = data.project;
  context.languages = data.languages;
  context.overview = data;
  document.getElementById('project-name').textContent = data.project;
  document.title = `${data.project} — rvres workbench`;
  return data;
}

function markTab(name) {
  for (const link of document.querySelectorAll('.tabs a')) {
    if (link.dataset.view === name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
}

// Tells (the tests among others) which version the page now shows.
function shown(version) {
  document.body.dataset.version = String(version);
}

async function openView() {
  const {name, params} = route();
  markTab(name);
  const container = document.getElementById('view');
  // Each page draws into a part of its own: an answer that comes late for a
  // page already left lands in a part no longer shown.
  const part = document.createElement('div');
  container.replaceChildren(part);
  container.dataset.view = name;
  delete container.dataset.shown;
  const view = views[name].mount(part, params, context);
  current = {name, view};
  try {
    await view.refresh();
    if (current.view !== view) return;
    shown(context.version);
    container.dataset.shown = name;
  } catch (error) {
    failure(`loading the ${name} page`, error);
  }
}

async function poll() {
  if (polling) return;
  polling = true;
  try {
    const {version} = await get('/api/version');
    if (serverLost) {
      serverLost.remove();
      serverLost = null;
    }
    if (version !== context.version) {
      context.version = version;
      await loadContext();
      // A page in the middle of an edit refreshes when the edit ends.
      if (current && !(current.view.busy && current.view.busy())) {
        await current.view.refresh();
        shown(version);
      }
    }
  } catch (error) {
    if (!serverLost) serverLost = notify('error', `The workbench server does not answer: ${error.message}`);
  } finally {
    polling = false;
  }
}

async function start() {
  try {
    const data = await loadContext();
    context.version = data.version;
  } catch (error) {
    failure('loading the project', error);
  }
  window.addEventListener('hashchange', openView);
  await openView();
  setInterval(poll, pollInterval);
}

start();
