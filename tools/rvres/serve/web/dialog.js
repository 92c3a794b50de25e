// One modal dialog for confirmations and for asking a name. The browser's
// <dialog> keeps the focus inside it and closes on Escape.
import {append, el} from './dom.js';

function open(title, body, okLabel, field) {
  const dialog = document.getElementById('dialog');
  const form = document.getElementById('dialog-form');
  document.getElementById('dialog-title').textContent = title;
  const content = document.getElementById('dialog-body');
  content.replaceChildren();
  append(content, body);
  document.getElementById('dialog-ok').textContent = okLabel;
  const opener = document.activeElement;
  return new Promise((resolve) => {
    const finish = () => {
      dialog.removeEventListener('close', finish);
      const accepted = dialog.returnValue === 'ok';
      if (opener && opener.isConnected) opener.focus();
      resolve(accepted ? (field ? field.value : true) : field ? null : false);
    };
    dialog.addEventListener('close', finish);
    dialog.returnValue = 'cancel';
    form.reset();
    if (field) field.value = field.defaultValue;
    dialog.showModal();
    (field || document.getElementById('dialog-cancel')).focus();
  });
}

// Resolves true when the person confirms.
export function confirm(title, body, okLabel = 'Remove') {
  return open(title, body, okLabel, null);
}

// Resolves to the name typed, or null when cancelled.
export function askName(title, label, value) {
  const field = el('input', {type: 'text', id: 'dialog-field', required: true, value});
  field.defaultValue = value;
  const body = [el('label', {for: 'dialog-field'}, label), field];
  return open(title, body, 'Rename', field).then((name) =>
    name === null || name.trim() === '' || name === value ? null : name);
}
