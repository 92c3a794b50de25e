// The pieces the galleries share: a place to drop files (with a file chooser
// beside it for the keyboard), a picture or a labelled placeholder for formats
// a browser cannot show, and the pager.
import {el, extension} from './dom.js';

// A region that takes dropped files and offers a file chooser; calls
// onFiles(FileList) for either.
export function dropZone({label, key, accept, onFiles, className = ''}) {
  const chooser = el('input', {type: 'file', class: 'visually-hidden', accept, tabindex: -1});
  const button = el('button', {type: 'button', class: 'small', dataset: {key},
    'aria-label': `${label}: choose a file`, onclick: () => chooser.click()}, 'Choose a file…');
  chooser.addEventListener('change', () => {
    if (chooser.files.length) onFiles(chooser.files);
    chooser.value = '';
  });
  const zone = el('div', {class: `drop-zone ${className}`.trim(), 'aria-label': label});
  zone.addEventListener('dragenter', (event) => {
    event.preventDefault();
    zone.classList.add('drag-over');
  });
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  zone.addEventListener('dragleave', (event) => {
    if (!zone.contains(event.relatedTarget)) zone.classList.remove('drag-over');
  });
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('drag-over');
    if (event.dataTransfer && event.dataTransfer.files.length) onFiles(event.dataTransfer.files);
  });
  zone.append(chooser, button);
  return zone;
}

// A picture, or a labelled placeholder when the browser cannot show its format.
export function picture({src, file, viewable, alt}) {
  if (viewable) return el('img', {src, alt, loading: 'lazy', class: 'picture'});
  return el('div', {class: 'placeholder', role: 'img',
    'aria-label': `${alt}: ${extension(file)} file, no preview in a browser`},
    el('span', {class: 'format'}, extension(file)), el('span', {}, 'no preview'));
}

// Previous / status / next for server-side paging.
export function pager(label, onPage) {
  const status = el('span', {class: 'page-status', 'aria-live': 'polite'});
  const previous = el('button', {type: 'button', onclick: () => onPage(-1)}, 'Previous page');
  const next = el('button', {type: 'button', onclick: () => onPage(1)}, 'Next page');
  const element = el('nav', {class: 'pager', 'aria-label': label}, previous, status, next);
  return {
    element,
    update(offset, shown, total, noun) {
      previous.disabled = offset === 0;
      next.disabled = offset + shown >= total;
      status.textContent = total === 0 ? `no ${noun}`
        : `${noun} ${offset + 1}–${offset + shown} of ${total}`;
    },
  };
}

// The name a file gets when none is typed: its own without the extension.
export function baseName(fileName) {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}
